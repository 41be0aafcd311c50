#pragma once
// The network SDK entries the replay manager calls, as a table so that a test can count or
// fail calls. The field names are those of the core's full table, so the core can hand
// its own entries over with ReplaySdkApiFrom.
#include "sdk/netsdk/NetSdk.h"

namespace tavix {

struct ReplaySdkApi {
  decltype(&NetSdk_GetLastError) GetLastError = &NetSdk_GetLastError;
  decltype(&NetSdk_QueryRecordFile) QueryRecordFile = &NetSdk_QueryRecordFile;
  decltype(&NetSdk_QueryRecordExists) QueryRecordExists = &NetSdk_QueryRecordExists;
  decltype(&NetSdk_PlayBackByTime) PlayBackByTime = &NetSdk_PlayBackByTime;
  decltype(&NetSdk_PlayBackByFile) PlayBackByFile = &NetSdk_PlayBackByFile;
  decltype(&NetSdk_DownloadByTime) DownloadByTime = &NetSdk_DownloadByTime;
  decltype(&NetSdk_DownloadByFile) DownloadByFile = &NetSdk_DownloadByFile;
  decltype(&NetSdk_SeekPlayBack) SeekPlayBack = &NetSdk_SeekPlayBack;
  decltype(&NetSdk_StopPlayBack) StopPlayBack = &NetSdk_StopPlayBack;
  decltype(&NetSdk_StopDownload) StopDownload = &NetSdk_StopDownload;
};

// The replay entries of any table with fields of these names (the core's table).
template <typename Table>
ReplaySdkApi ReplaySdkApiFrom(const Table& table) {
  ReplaySdkApi api;
  api.GetLastError = table.GetLastError;
  api.QueryRecordFile = table.QueryRecordFile;
  api.QueryRecordExists = table.QueryRecordExists;
  api.PlayBackByTime = table.PlayBackByTime;
  api.PlayBackByFile = table.PlayBackByFile;
  api.DownloadByTime = table.DownloadByTime;
  api.DownloadByFile = table.DownloadByFile;
  api.SeekPlayBack = table.SeekPlayBack;
  api.StopPlayBack = table.StopPlayBack;
  api.StopDownload = table.StopDownload;
  return api;
}

}  // namespace tavix
