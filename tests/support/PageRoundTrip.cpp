/*
 * Drives one record from the device through a page and back, using two pages in turn. The first
 * page loads, takes the edits and stores; the second shows what the saved record alone yields.
 * Both load through LoadThroughHost, and a failed step adds a test failure besides returning
 * false.
 */
#include "tests/support/PageRoundTrip.h"

#include <gtest/gtest.h>

#include "ui/kit/CRecordPage.h"

namespace tavix::test {
namespace {

// A page's record read through the get callback, as the configuration controls read it.
bool LoadThroughHost(ConfigPageHost& host, const PageRoundTrip& trip, ui::CRecordPage& page) {
  ui::RecordBytes record(page.Spec().recordSize);
  // A zero return from either callback means failure.
  if (ConfigPageHost::GetCallback()(trip.command, trip.channel, record.data(), static_cast<int32_t>(record.size()),
                                    host.user(), 0, 0) == 0) {
    ADD_FAILURE() << trip.name << ": the get callback failed";
    return false;
  }
  if (page.Load(record) != ui::CRecordPage::Result::Done) {
    ADD_FAILURE() << trip.name << ": the page refused the record";
    return false;
  }
  return true;
}

}  // namespace

bool RunPageRoundTrip(ConfigPageHost& host, const PageRoundTrip& trip) {
  SCOPED_TRACE(trip.name);
  host.Put(trip.command, trip.channel, trip.device);

  ui::CRecordPage page(trip.spec());
  if (!LoadThroughHost(host, trip, page)) return false;
  if (!ApplyEdits(page, trip.edits)) {
    ADD_FAILURE() << "an edit found no control or entry";
    return false;
  }
  // The buffer starts as zeros, not as the loaded bytes, so device bytes that must survive the
  // save have to come from the page.
  ui::RecordBytes record(page.Spec().recordSize, 0);
  if (page.Store(record) != ui::CRecordPage::Result::Done) {
    ADD_FAILURE() << "the page refused to store";
    return false;
  }
  if (ConfigPageHost::SaveCallback()(trip.command, trip.channel, record.data(), static_cast<int32_t>(record.size()),
                                     host.user(), 0, 0) == 0) {
    ADD_FAILURE() << "the save callback failed";
    return false;
  }
  const auto stored = host.Stored(trip.command, trip.channel);
  if (!stored || *stored != trip.expected) {
    EXPECT_EQ(stored, std::optional<ui::RecordBytes>(trip.expected)) << "the device's bytes";
    return false;
  }

  // The first page's controls still hold the typed text, so only a new page proves that the edits
  // were read from the device.
  ui::CRecordPage fresh(trip.spec());
  if (!LoadThroughHost(host, trip, fresh)) return false;
  bool shown = true;
  for (const FieldEdit& edit : trip.edits) {
    const std::string text = ShownText(fresh, edit.id);
    EXPECT_EQ(text, edit.Shows()) << "control " << edit.id << " of the fresh page";
    // A mismatch doesn't end the loop, so each wrong field is reported in one run.
    shown = shown && text == edit.Shows();
  }
  return shown;
}

}  // namespace tavix::test
