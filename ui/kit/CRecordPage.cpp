/*
 * Builds a record page, making the template from the spec before the runner takes it over.
 */
#include "ui/kit/CRecordPage.h"

namespace tavix::ui {

CRecordPage::CRecordPage(PageSpec spec, QWidget* parent)
    : CTemplatePage(spec.makeTemplate ? spec.makeTemplate() : DialogTemplate{}, parent), runner_(std::move(spec), *this) {}

CRecordPage::~CRecordPage() = default;

}  // namespace tavix::ui
