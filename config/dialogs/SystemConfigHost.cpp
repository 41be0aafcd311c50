/*
 * Supplies the program path as the running executable's file path from Qt.
 */
#include <QCoreApplication>

#include "config/dialogs/ISystemConfigHost.h"

namespace tavix {

std::string ISystemConfigHost::ProgramPath() { return QCoreApplication::applicationFilePath().toStdString(); }

}  // namespace tavix
