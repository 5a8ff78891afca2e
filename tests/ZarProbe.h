#pragma once
// Test access to the private working state and operations of TJGdata.
#include "exchange/ZarAccess.h"

using TJGdataProbe = zar::ModelAccess;
