/*
 * Keeps the pictures of the main windows in a list and writes it, with three layout numbers, to an
 * XML file or reads it back. Save builds a fresh document through WriteDocument; Load empties the
 * list, reads the file and hands the parsed document to ReadDocument. The lock covers the item
 * list and the load-failed flag. A load that finds its file unreadable blocks every save until a
 * later load gets past that state.
 */
#include "config/CMonitorStateFile.h"

#include "config/internal/XmlStoreIo.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

CMonitorStateFile::CMonitorStateFile() { lock_.Init(); }

void CMonitorStateFile::Clear() {
  CScopedLock guard(lock_);
  items_.clear();
}

int CMonitorStateFile::AddWindow(const MonitorWndItem& item) {
  CScopedLock guard(lock_);
  items_.push_back(item);
  return 0;
}

int CMonitorStateFile::GetWindows(int windowIndex, int subWindow, std::vector<MonitorWndItem>& out) {
  CScopedLock guard(lock_);
  out.clear();
  for (const MonitorWndItem& item : items_) {
    if (item.windowIndex == windowIndex && (subWindow == -1 || item.subWindow == subWindow)) out.push_back(item);
  }
  return 0;
}

int CMonitorStateFile::Save(const std::string& path) {
  // A path given here serves this one save; only Load changes the remembered path.
  const std::string target = path.empty() ? path_ : path;
  if (target.empty()) return -1;
  {
    CScopedLock guard(lock_);
    // The file that could not be read may still hold a good state, so nothing is written over it.
    // The block lets go of the lock before WriteDocument takes it.
    if (loadFailed_) return kXmlLoadFailed;
  }
  tinyxml2::XMLDocument doc;
  WriteDocument(doc);
  return WriteXmlStoreFile(ResolveStorePath(target), doc) ? 0 : kXmlFileFailed;
}

void CMonitorStateFile::WriteDocument(tinyxml2::XMLDocument& doc) {
  StartXmlStoreDocument(doc, true);
  tinyxml2::XMLElement* wnd = doc.NewElement("MonitorWnd");
  doc.InsertEndChild(wnd);
  wnd->SetAttribute("WndType", windowType);
  wnd->SetAttribute("FullWnd", fullWindow);
  wnd->SetAttribute("FullWndIndex", fullWindowIndex);
  CScopedLock guard(lock_);
  for (const MonitorWndItem& item : items_) {
    tinyxml2::XMLElement* monitor = doc.NewElement("Monitor");
    doc.InsertEndChild(monitor);
    // The attribute is spelled with three n's here and in ReadDocument; changing one side alone
    // would lose the channel on the next load.
    monitor->SetAttribute("ChannnelID", item.channelId);
    monitor->SetAttribute("DevID", item.deviceId);
    monitor->SetAttribute("WndIndex", item.windowIndex);
    monitor->SetAttribute("SubWnd", item.subWindow);
    monitor->SetAttribute("Enc", item.streamType);
  }
}

int CMonitorStateFile::Load(const std::string& path) {
  Clear();
  if (!path.empty()) path_ = path;
  tinyxml2::XMLDocument doc;
  XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path_), doc);
  {
    CScopedLock guard(lock_);
    loadFailed_ = status == XmlFileStatus::Unreadable;
  }
  if (status == XmlFileStatus::Unreadable || status == XmlFileStatus::Malformed) return -1;
  if (status != XmlFileStatus::Ok) return 0;
  return ReadDocument(doc);
}

int CMonitorStateFile::ReadDocument(const tinyxml2::XMLDocument& doc) {
  Clear();
  for (const tinyxml2::XMLElement* wnd = doc.FirstChildElement("MonitorWnd"); wnd;
       wnd = wnd->NextSiblingElement("MonitorWnd")) {
    int32_t value = 0;
    // Clear leaves the layout numbers alone, so an attribute that is absent keeps the value the
    // member had before.
    if (ReadIntAttribute(wnd, "WndType", value)) windowType = value;
    if (ReadIntAttribute(wnd, "FullWnd", value)) fullWindow = value;
    if (ReadIntAttribute(wnd, "FullWndIndex", value)) fullWindowIndex = value;
  }
  CScopedLock guard(lock_);
  for (const tinyxml2::XMLElement* monitor = doc.FirstChildElement("Monitor"); monitor;
       monitor = monitor->NextSiblingElement("Monitor")) {
    MonitorWndItem item;
    ReadIntAttribute(monitor, "ChannnelID", item.channelId);
    ReadIntAttribute(monitor, "DevID", item.deviceId);
    ReadIntAttribute(monitor, "WndIndex", item.windowIndex);
    ReadIntAttribute(monitor, "SubWnd", item.subWindow);
    ReadIntAttribute(monitor, "Enc", item.streamType);
    items_.push_back(item);
  }
  return 0;
}

}  // namespace tavix
