/*
 * Defines the special members of CoreParts where the classes its unique_ptr fields own are
 * complete, as destroying them requires. Defaulting these members in the header would break code
 * that sees only the forward declarations.
 */
#include "core/CoreParts.h"

#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/decoders/CDecodeCardMgr.h"
#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "core/records/CDownloadQueue.h"
#include "core/records/CRecordQuery.h"
#include "platform/SoundPlayer.h"

namespace tavix {

CoreParts::CoreParts() : recordQueryPass(CRecordQuery::kPassInterval) {}
CoreParts::~CoreParts() = default;
CoreParts::CoreParts(CoreParts&&) noexcept = default;
CoreParts& CoreParts::operator=(CoreParts&&) noexcept = default;

}  // namespace tavix
