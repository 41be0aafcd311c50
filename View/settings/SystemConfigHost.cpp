/*
 * Gives the running executable's path as the default program to autostart.
 */
#include <QCoreApplication>

#include "View/settings/ISystemConfigHost.h"

namespace tavix {

std::string ISystemConfigHost::ProgramPath() { return QCoreApplication::applicationFilePath().toStdString(); }

}  // namespace tavix
