/*
 * Gathers the decoder pages' labels, column heads, cell values and messages as plain constants
 * with no logic of their own. The ranges quoted in them are only words, so a changed limit has to
 * be changed in these texts as well as in the code that checks it.
 */
#pragma once
// The English texts of the decoder operation window's pages (TV adjust, tour, decode
// tour), looked up where they are shown.

namespace tavix::nvd_page_texts {

// Labels and buttons.
constexpr const char* kTvOut = "TV out:";
constexpr const char* kAreaModel = "Area Model:";
// One of three near-equal texts: this label has a space and a colon, kDecodeChannelColumn is
// written without the space, and kDecodeChannel has the space but no colon. They are distinct
// strings, so one cannot replace another in a lookup by text.
constexpr const char* kDecodeChannelLabel = "Decode Channel:";
constexpr const char* kQuery = "Query";
constexpr const char* kAdd = "Add";
constexpr const char* kIntervalLabel = "Interval(s):";
constexpr const char* kTour = "Tour";
constexpr const char* kDelete = "Delete";
constexpr const char* kDeleteAll = "Delete All";
// decode_card_texts declares kCancel too, so a source that opens both namespaces with
// using-directives must qualify the name.
constexpr const char* kCancel = "Cancel";
constexpr const char* kUpdate = "Update";
constexpr const char* kSave = "Save";
constexpr const char* kPause = "Pause";
constexpr const char* kResume = "Resume";
constexpr const char* kStop = "Stop";
constexpr const char* kStart = "Start";
constexpr const char* kNvdDevice = "Nvd Device";
constexpr const char* kStayTimeLabel = "StayTime(s):";
// States the same bounds as kStayTimeRange, 10 to 120 seconds, so the two texts have to change
// together. The tour interval has its own lower bound of 5 in kIntervalRange.
constexpr const char* kStayRange = "10~120s";
constexpr const char* kVideoChannel = "Video Channel";
constexpr const char* kTop = "Top";
constexpr const char* kBottom = "Bottom";
constexpr const char* kLeft = "Left";
constexpr const char* kRight = "Right";

// List columns.
constexpr const char* kSelect = "Select";
constexpr const char* kAreaModelColumn = "Area Model";
constexpr const char* kDecodeChannelColumn = "DecodeChannel";
constexpr const char* kIsTour = "Is Tour";
constexpr const char* kInterval = "Interval";
constexpr const char* kNumber = "No.";
constexpr const char* kDecodeChannel = "Decode Channel";
constexpr const char* kStayTime = "StayTime(s)";

// Values.
constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";
constexpr const char* kMajor = "Major";
constexpr const char* kAccessory = "Accessory";
constexpr const char* kChannel = "Channel";

// Messages and questions.
constexpr const char* kSelectChannel = "Please Select Channel";
// Names the fixed limit of 32, while kBeyondCapacity speaks of the decoder's own capacity without
// a number.
constexpr const char* kBeyond32 = "The tour number is beyond 32, Please delete before add!";
constexpr const char* kBeyondCapacity = "The tour number is beyond what the decoder holds, Please delete before add!";
constexpr const char* kOperationFail = "Operation Fail";
constexpr const char* kIntervalRange = "the interval must between 5 and 120";
constexpr const char* kStayTimeRange = "Please enter an integer between 10 and 120!";
constexpr const char* kVideoChannelEmpty = "Video channel is empty,Please input!";
constexpr const char* kListEmpty = "The listctrl has no item!";
constexpr const char* kSelectItemFirst = "Please select an item firstly!";
// Differs from kSelectItemFirst only by the missing "an", yet it is a separate string for lookup.
constexpr const char* kCheckItemFirst = "Please select item firstly!";
constexpr const char* kDeleteOne = "Are you sure to delete this item?";
constexpr const char* kDeleteEvery = "Are you sure to delete all items?";
constexpr const char* kChangedSave = "The item is changed,do you want to save?";
constexpr const char* kNoVideoChannel = "Video channel does not exist,please add device!";
constexpr const char* kSaveFailed = "Save failed!";
constexpr const char* kSourceTooLong = "The address, user or password of the device is too long for a decode tour!";

}  // namespace tavix::nvd_page_texts
