// What the benchmarks need from the platform: a monotonic clock, the raw
// open-seek-read-close loop that is the floor of a catalogue build, and a
// mark that shows in a system-call trace.
#pragma once

#include <string>
#include <vector>

extern const char kPlatformName[];
// The calls the floor makes per file, for the printed legend.
extern const char kFloorCalls[];

double NowSeconds();
// Opens each file for reading without sharing, seeks to offset, reads one
// byte and closes it; returns the sum of the bytes read.
long RawReadLoop(const std::vector<std::string>& names, long offset);
long ProcessId();
// getppid() natively: a call nothing else in the benchmark makes.
void TraceMark();

double Median(std::vector<double> values);
