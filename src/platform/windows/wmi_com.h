#pragma once
// The COM client of WMI. The connector itself is reached through
// create_wmi_connector(); what is declared here is the part worth testing on
// its own, with values no machine under test would produce.
#include <windows.h>

#include <wbemidl.h>

#include "platform/wmi.h"

namespace cellora::platform {

// One property value as IWbemClassObject::Get/Next delivers it, with its CIM
// type (which tells how to read the VARIANT: uint32 arrives as VT_I4, the
// 64-bit integers as decimal text). Arrays, reals and objects read as null;
// so does an unsigned value beyond the range of int64.
WmiValue wmi_value_from_variant(const VARIANT& value, CIMTYPE type);

} // namespace cellora::platform
