#pragma once
/// @file
/// The tool kit under its first name: <tz37/kit/ToolKit.h>, where the kit now stands as a
/// layer of its own above the exchange library. Tools written for 1.4.0 include this one.

#include <tz37/kit/ToolKit.h>
