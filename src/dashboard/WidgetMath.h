#pragma once

// The sizes the dashboard's widgets draw, from the values they are given.
// Values outside their range are limited and a non-finite one counts as 0, so
// a bad sample never draws a bar outside its track.
namespace kelo::dashboard::widgets {

// Progress limited to 0…1.
double clampedProgress(double progress);
// The accent bar's width within `width`: never below a 4 pt stub.
double accentBarWidth(double width, double progress);
// A core bar's height within `height` for a usage in percent: at least 2 pt.
double coreBarHeight(double height, double usagePercent);
// A memory segment's width within `width`; a total of 0 divides by 1.
double memorySegmentWidth(double width, double value, double total);

} // namespace kelo::dashboard::widgets
