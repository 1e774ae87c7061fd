// The progress line of a goods transfer. The component tells a script nothing until the
// transfer's end event, so the line shows the elapsed time and an estimate made from the line
// rate, and says that it is one.
//
// Pure code: time comes in as a parameter.
#pragma once
#include <string>

struct TTransferPlan {
    unsigned Entries = 0;
    bool Main = true;    // the main record of each entry
    unsigned Lines = 0;  // information lines of each entry
    bool Total = false;  // the total weight of each entry
};

// Seconds the line needs for the whole transfer at 9600 baud, 11 bit times a byte, with a few
// milliseconds of turnaround per exchange.
double LineSeconds(const TTransferPlan& plan);

// "receiving | about 37 of 100 entries (estimate)   4.2 s"; tick turns the spinner.
std::string ProgressLine(const std::string& verb, const TTransferPlan& plan, double elapsedSeconds, unsigned tick);
