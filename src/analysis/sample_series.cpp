#include "analysis/sample_series.h"
