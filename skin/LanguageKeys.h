/*
 * Central table of language lookups. Each constant names a section and a key in the language file,
 * plus the English default kept alongside it. The constants are grouped by where they appear: the
 * bottom panels, the search and picture tools, the AVI dialog, the print preview and messages.
 * kAllLanguageKeys lists each of them so that checks can walk the whole set.
 */
#pragma once
// Every text the program looks up in the language file, with the English
// text used when the key is missing. The language files we ship hold all of
// them (a test sees to it).

#include <array>
#include <string_view>

namespace orvel {

// Used only as constexpr data; the three views point at string literals, so they stay valid for
// the whole run.
struct LanguageKey {
    // The section of the language file the key is looked up in.
    std::string_view section;
    // The same key text can appear in different sections, as "SelectFolder" does under "Search"
    // and "Message".
    std::string_view key;
    std::string_view def;   // used when the key is missing; empty for message texts
};

namespace texts {

// Tool tips of the bottom panels.
inline constexpr LanguageKey kVolume{"Bottom", "Volume", "Volume"};
// kPreviousGroup and kPreviousFrame share the default "Previous" but use different keys, so a
// language file can tell them apart.
inline constexpr LanguageKey kPreviousGroup{"Bottom", "Previous", "Previous"};
inline constexpr LanguageKey kNextGroup{"Bottom", "Next", "Next"};
inline constexpr LanguageKey kCalendar{"Bottom", "Calendar", "Calendar"};
inline constexpr LanguageKey kControls{"Bottom", "Controls", "Controls"};
// The layout keys use their own key text as the English default.
inline constexpr LanguageKey kLayout1X1{"Bottom", "1X1", "1X1"};
inline constexpr LanguageKey kLayout2X2{"Bottom", "2X2", "2X2"};
inline constexpr LanguageKey kLayout3X3{"Bottom", "3X3", "3X3"};
inline constexpr LanguageKey kLayout4X4{"Bottom", "4X4", "4X4"};
inline constexpr LanguageKey kLayout1P5{"Bottom", "1P5", "1P5"};
// The key is short, but its default is a full phrase.
inline constexpr LanguageKey kPopup{"Bottom", "Popup", "Motion Detection Popup Window"};
inline constexpr LanguageKey kLayout1P7{"Bottom", "1P7", "1P7"};
inline constexpr LanguageKey kLayout1P9{"Bottom", "1P9", "1P9"};
inline constexpr LanguageKey kLayout1P12{"Bottom", "1P12", "1P12"};
inline constexpr LanguageKey kLayout1P16{"Bottom", "1P16", "1P16"};
inline constexpr LanguageKey kLayout2X2A{"Bottom", "2X2A", "2X2A"};
inline constexpr LanguageKey kLayout2X2B{"Bottom", "2X2B", "2X2B"};
inline constexpr LanguageKey kLayout2X2C{"Bottom", "2X2C", "2X2C"};
inline constexpr LanguageKey kLayout2X2D{"Bottom", "2X2D", "2X2D"};
inline constexpr LanguageKey kLayout3X3A{"Bottom", "3X3A", "3X3A"};
inline constexpr LanguageKey kLayout3X3B{"Bottom", "3X3B", "3X3B"};
inline constexpr LanguageKey kPlay{"Bottom", "Play", "Play"};
inline constexpr LanguageKey kFastPlay{"Bottom", "FastPlay", "Fast Play"};
inline constexpr LanguageKey kBackPlay{"Bottom", "BackPlay", "Back Play"};
inline constexpr LanguageKey kFirst{"Bottom", "First", "First"};
// Key "PreviousFrame", default "Previous"; the key and the text differ.
inline constexpr LanguageKey kPreviousFrame{"Bottom", "PreviousFrame", "Previous"};
inline constexpr LanguageKey kNextFrame{"Bottom", "NextFrame", "Next"};
// The key is "Last" while the default reads "End".
inline constexpr LanguageKey kLast{"Bottom", "Last", "End"};
inline constexpr LanguageKey kStop{"Bottom", "Stop", "Stop"};
inline constexpr LanguageKey kHourUp{"Bottom", "HourUp", "Hour Up"};
inline constexpr LanguageKey kHourDown{"Bottom", "HourDown", "Hour Down"};
inline constexpr LanguageKey kMinuteUp{"Bottom", "MinuteUp", "Minute Up"};
inline constexpr LanguageKey kMinuteDown{"Bottom", "MinuteDown", "Minute Down"};
inline constexpr LanguageKey kChannelUp{"Bottom", "ChannelUp", "Channel Up"};
inline constexpr LanguageKey kChannelDown{"Bottom", "ChannelDown", "Channel Down"};

// Tool tips of the picture tool, exit and search panels, the speed list.
inline constexpr LanguageKey kBrightnessUp{"Search", "BrightnessUp", "BrightnessUp"};
inline constexpr LanguageKey kBrightnessDown{"Search", "BrightnessDown", "BrightnessDown"};
inline constexpr LanguageKey kContrastUp{"Search", "ContrastUp", "ContrastUp"};
inline constexpr LanguageKey kContrastDown{"Search", "ContrastDown", "ContrastDown"};
inline constexpr LanguageKey kZoom{"Search", "Zoom", "Zoom"};
inline constexpr LanguageKey kPan{"Search", "Pan", "Pan"};
inline constexpr LanguageKey kFilter{"Search", "Filter", "Filter"};
inline constexpr LanguageKey kPreview{"Search", "Preview", "Preview"};
inline constexpr LanguageKey kPrint{"Search", "Print", "Print"};
inline constexpr LanguageKey kSave{"Search", "Save", "Save"};
inline constexpr LanguageKey kThumbnail{"Search", "Thumbnail", "Thumbnail"};
inline constexpr LanguageKey kAvi{"Search", "AVI", "AVI"};
inline constexpr LanguageKey kExit{"Search", "Exit", "Exit"};
// Index k holds the text for speed k + 1, so kSpeeds[0] is "Play x 1".
inline constexpr std::array<LanguageKey, 10> kSpeeds{{
    {"Search", "Speed1", "Play x 1"}, {"Search", "Speed2", "Play x 2"}, {"Search", "Speed3", "Play x 3"},
    {"Search", "Speed4", "Play x 4"}, {"Search", "Speed5", "Play x 5"}, {"Search", "Speed6", "Play x 6"},
    {"Search", "Speed7", "Play x 7"}, {"Search", "Speed8", "Play x 8"}, {"Search", "Speed9", "Play x 9"},
    {"Search", "Speed10", "Play x 10"},
}};
inline constexpr LanguageKey kYearUp{"Search", "YearUp", "Next Year"};
inline constexpr LanguageKey kYearDown{"Search", "YearDown", "Previous Year"};
inline constexpr LanguageKey kMonthUp{"Search", "MonthUp", "Month Up"};
inline constexpr LanguageKey kMonthDown{"Search", "MonthDown", "Month Down"};
inline constexpr LanguageKey kDetailSearch{"Search", "DetailSearch", "Detail Search"};
// kSelectFolderTitle uses the same key "SelectFolder" under "Message"; only the section keeps the
// two apart.
inline constexpr LanguageKey kSelectFolderTip{"Search", "SelectFolder", "Select DVR Backup Folder"};
inline constexpr LanguageKey kDaylight{"Search", "Daylight", "Daylight"};

// Labels of the AVI export dialog.
inline constexpr LanguageKey kAviStartTime{"DLG_AVI", "AVIStartTime", "AVI Start Time"};
inline constexpr LanguageKey kAviDuration{"DLG_AVI", "Duration", "Duration"};
inline constexpr LanguageKey kAviMin{"DLG_AVI", "Min", "Min"};
inline constexpr LanguageKey kAviSec{"DLG_AVI", "Sec", "Sec"};
inline constexpr LanguageKey kAviFps{"DLG_AVI", "fps", "fps"};
inline constexpr LanguageKey kAviAudio{"DLG_AVI", "Audio", "Audio"};
inline constexpr LanguageKey kAviSaveTo{"DLG_AVI", "SaveTo", "Save To"};
inline constexpr LanguageKey kAviOk{"DLG_AVI", "OK", "OK"};
inline constexpr LanguageKey kAviCancel{"DLG_AVI", "Cancel", "Cancel"};

// Tool tips of the print preview dialog (no English default in the program).
inline constexpr LanguageKey kPreviewPrint{"ETC", "PreviewPrint", ""};
inline constexpr LanguageKey kPreviewPrintSetup{"ETC", "PreviewPrintSetup", ""};
inline constexpr LanguageKey kPreviewPrevious{"ETC", "PreviewPrevious", ""};
inline constexpr LanguageKey kPreviewNext{"ETC", "PreviewNext", ""};
inline constexpr LanguageKey kPreviewZoomIn{"ETC", "PreviewZoomIn", ""};
inline constexpr LanguageKey kPreviewZoomOut{"ETC", "PreviewZoomOut", ""};
inline constexpr LanguageKey kPreview1X2{"ETC", "Preview1X2", ""};
inline constexpr LanguageKey kPreview2X4{"ETC", "Preview2X4", ""};
inline constexpr LanguageKey kPreview4X8{"ETC", "Preview4X8", ""};
inline constexpr LanguageKey kPreviewClose{"ETC", "PreviewClose", ""};

// Messages.
inline constexpr LanguageKey kSelectFolderTitle{"Message", "SelectFolder", "Select the backup data folder"};
// These message keys have empty defaults, unlike kSelectFolderTitle and kNotBackup in the same
// group.
inline constexpr LanguageKey kSelectImage{"Message", "SelectImage", ""};
inline constexpr LanguageKey kPrinterError{"Message", "PrinterError", ""};
inline constexpr LanguageKey kCompletePrint{"Message", "CompletePrint", ""};
// A default may be a whole sentence, not just a short label.
inline constexpr LanguageKey kNotBackup{"Message", "NotBackup",
                                        "This folder is not a backup of the video recorder, or it cannot be read."};

} // namespace texts

// All of them, for the checks of the language files.
inline constexpr auto kAllLanguageKeys = std::to_array<LanguageKey>({
    texts::kVolume, texts::kPreviousGroup, texts::kNextGroup, texts::kCalendar, texts::kControls,
    texts::kLayout1X1, texts::kLayout2X2, texts::kLayout3X3, texts::kLayout4X4, texts::kLayout1P5, texts::kPopup,
    texts::kLayout1P7, texts::kLayout1P9, texts::kLayout1P12, texts::kLayout1P16, texts::kLayout2X2A,
    texts::kLayout2X2B, texts::kLayout2X2C, texts::kLayout2X2D, texts::kLayout3X3A, texts::kLayout3X3B,
    texts::kPlay, texts::kFastPlay, texts::kBackPlay, texts::kFirst, texts::kPreviousFrame, texts::kNextFrame,
    texts::kLast, texts::kStop, texts::kHourUp, texts::kHourDown, texts::kMinuteUp, texts::kMinuteDown,
    texts::kChannelUp, texts::kChannelDown,
    texts::kBrightnessUp, texts::kBrightnessDown, texts::kContrastUp, texts::kContrastDown, texts::kZoom,
    texts::kPan, texts::kFilter, texts::kPreview, texts::kPrint, texts::kSave, texts::kThumbnail, texts::kAvi,
    texts::kExit, texts::kSpeeds[0], texts::kSpeeds[1], texts::kSpeeds[2], texts::kSpeeds[3], texts::kSpeeds[4],
    texts::kSpeeds[5], texts::kSpeeds[6], texts::kSpeeds[7], texts::kSpeeds[8], texts::kSpeeds[9],
    texts::kYearUp, texts::kYearDown, texts::kMonthUp, texts::kMonthDown, texts::kDetailSearch,
    texts::kSelectFolderTip, texts::kDaylight,
    texts::kAviStartTime, texts::kAviDuration, texts::kAviMin, texts::kAviSec, texts::kAviFps, texts::kAviAudio,
    texts::kAviSaveTo, texts::kAviOk, texts::kAviCancel,
    texts::kPreviewPrint, texts::kPreviewPrintSetup, texts::kPreviewPrevious, texts::kPreviewNext,
    texts::kPreviewZoomIn, texts::kPreviewZoomOut, texts::kPreview1X2, texts::kPreview2X4, texts::kPreview4X8,
    texts::kPreviewClose,
    texts::kSelectFolderTitle, texts::kSelectImage, texts::kPrinterError, texts::kCompletePrint, texts::kNotBackup,
});

} // namespace orvel
