#pragma once
// The items of skin set Data20, the time-bar window (the hour selection
// pop-up of the search). The chart's own geometry is fixed: hours from
// x 81 to 801, the scale strip at y 61 to 91, channel rows from y 95.

namespace orvel::time_bar_skin {

enum Item {
    kBackground = 0,
    kConfirm = 1,       // button: seek to the selection and close
    kClose = 2,         // button
    kZoomIn = 3,        // button
    kZoomOut = 4,       // button
    kVendorFirst = 5,   // the two further buttons of vendor code 3: the
    kVendorSecond = 6,  // previous and the next event of the day
    kDaylight = 7,      // button, on the day the clocks go back: which hour
    kChart = 10,        // rectangle: the chart area
    kScale = 11,        // rectangle: the scale strip (a click zooms)
    kScrollBar = 12,    // rectangle: the first hour's scroll bar
    kDateText = 13,     // rectangle: the date in the header
    kSearchTime = 14,   // rectangle: "Search Time : HH:MM"
    kCaption = 15,      // rectangle: the caption area that drags the window
    kChannelNames = 16, // rectangle: the "CH-NN" labels left of the rows
    kLegend = 17,       // rectangle: the colours of the event kinds
};

} // namespace orvel::time_bar_skin
