#pragma once
// battery_log.csv: its format, its writer and its loader.
#include "core/log_format.h"
#include "core/log_loader.h"
#include "core/log_writer.h"
