// The COM client of WMI against the system's own WMI service.
#include "platform/windows/wmi_com.h"

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/battery_status.h"

namespace cellora::platform {
namespace {

using ::testing::HasSubstr;

// Counts the connections made, and hands each call to the real connector.
class CountingConnector final : public WmiConnector {
public:
    explicit CountingConnector(int& connects) : connects_(connects) {}
    std::unique_ptr<WmiConnection> connect(std::string_view name_space) override {
        ++connects_;
        return real_->connect(name_space);
    }

private:
    int& connects_;
    std::unique_ptr<WmiConnector> real_ = create_wmi_connector();
};

TEST(WmiCom, BatteryReadingsUseOneConnectionAndFindNoBatteryHere) {
    int connects = 0;
    WmiBatterySource source(std::make_unique<CountingConnector>(connects));

    EXPECT_EQ(source.read(), std::nullopt);
    EXPECT_EQ(source.read(), std::nullopt);

    EXPECT_EQ(connects, 1);
}

TEST(WmiCom, BatteryClassesOfRootWmiHaveNoInstanceHere) {
    const auto connection = create_wmi_connector()->connect("root\\wmi");
    for (const char* name :
         {"BatteryStatus", "BatteryStaticData", "BatteryFullChargedCapacity", "BatteryCycleCount"})
        EXPECT_THAT(connection->enumerate(name), ::testing::IsEmpty()) << name;
}

// No battery class has an instance under test, so the property reading is
// shown on a class every system has. Its values differ per machine; their
// kinds do not: text, a uint64 (sent as decimal text), a uint16, a boolean.
TEST(WmiCom, ReadsEveryKindOfPropertyFromARealInstance) {
    const auto connection = create_wmi_connector()->connect("root\\cimv2");
    const auto systems = connection->enumerate("Win32_OperatingSystem");
    ASSERT_EQ(systems.size(), 1u);
    const WmiInstance& os = systems.front();

    const auto text = [&](const char* name) { return std::get<std::string>(os.at(name)); };
    const auto number = [&](const char* name) { return std::get<std::int64_t>(os.at(name)); };
    EXPECT_FALSE(text("Caption").empty());
    EXPECT_THAT(text("SystemDirectory"), HasSubstr("\\"));
    EXPECT_GT(number("TotalVisibleMemorySize"), 0);
    EXPECT_GT(number("FreePhysicalMemory"), 0);
    EXPECT_LE(number("FreePhysicalMemory"), number("TotalVisibleMemorySize"));
    EXPECT_GT(number("OSType"), 0);
    EXPECT_TRUE(std::get<bool>(os.at("Primary")));
    // System properties (__CLASS, __PATH, ...) are not the class's own.
    EXPECT_EQ(os.count("__CLASS"), 0u);
}

TEST(WmiCom, ClassNamesThatAreNotIdentifiersAreRefused) {
    const auto connection = create_wmi_connector()->connect("root\\wmi");
    for (const char* name : {"", "Battery Status", "BatteryStatus WHERE Charging=TRUE",
                             "BatteryStatus;", "1Battery", "Battery\"Status", "电池"})
        EXPECT_THROW(connection->enumerate(name), std::invalid_argument) << '"' << name << '"';
}

TEST(WmiCom, AMissingNamespaceFailsWithItsHresult) {
    try {
        create_wmi_connector()->connect("root\\no_such_namespace");
        FAIL() << "connected to a namespace that does not exist";
    } catch (const std::runtime_error& e) {
        // WBEM_E_INVALID_NAMESPACE
        EXPECT_THAT(e.what(), HasSubstr("0x8004100E"));
        EXPECT_THAT(e.what(), HasSubstr("root\\no_such_namespace"));
    }
}

// The reader's thread may have COM set up by someone else already (the
// window toolkit makes its UI thread single-threaded): the connection must
// work in either apartment and leave that set-up as it found it.
TEST(WmiCom, WorksOnAThreadWhoseApartmentWasChosenBefore) {
    for (const DWORD apartment : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
        std::size_t instances = 0;
        HRESULT before = E_FAIL, after = E_FAIL;
        std::string failure;
        std::thread owner([&] {
            before = CoInitializeEx(nullptr, apartment);
            try {
                auto connection = create_wmi_connector()->connect("root\\cimv2");
                instances = connection->enumerate("Win32_OperatingSystem").size();
            } catch (const std::exception& e) {
                failure = e.what();
            }
            // S_FALSE: COM is still initialised on this thread, in the same apartment.
            after = CoInitializeEx(nullptr, apartment);
            CoUninitialize();
            CoUninitialize();
        });
        owner.join();
        const char* name = apartment == COINIT_MULTITHREADED ? "multi-threaded" : "single-threaded";
        EXPECT_EQ(before, S_OK) << name;
        EXPECT_EQ(failure, "") << name;
        EXPECT_EQ(instances, 1u) << name;
        EXPECT_EQ(after, S_FALSE) << name;
    }
}

// Values no machine under test produces, built as WMI would send them.
TEST(WmiCom, VariantsBecomeValuesByTheirCimType) {
    struct Case {
        const char* what;
        VARTYPE vt;
        CIMTYPE cim;
        long long integer; // for the integer and boolean kinds
        const wchar_t* text;
        WmiValue expected;
    };
    constexpr long long INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();
    const std::vector<Case> cases = {
        {"null", VT_NULL, CIM_UINT32, 0, nullptr, std::monostate{}},
        {"empty", VT_EMPTY, CIM_UINT32, 0, nullptr, std::monostate{}},
        {"true", VT_BOOL, CIM_BOOLEAN, VARIANT_TRUE, nullptr, true},
        {"false", VT_BOOL, CIM_BOOLEAN, VARIANT_FALSE, nullptr, false},
        {"uint32 above 2^31 in a VT_I4", VT_I4, CIM_UINT32, -1, nullptr, std::int64_t{4294967295}},
        {"sint32 negative", VT_I4, CIM_SINT32, -1500, nullptr, std::int64_t{-1500}},
        {"uint16 in a VT_I4", VT_I4, CIM_UINT16, 65535, nullptr, std::int64_t{65535}},
        {"sint16", VT_I2, CIM_SINT16, -2, nullptr, std::int64_t{-2}},
        {"uint8", VT_UI1, CIM_UINT8, 200, nullptr, std::int64_t{200}},
        {"uint64 text", VT_BSTR, CIM_UINT64, 0, L"9223372036854775807",
         std::int64_t{INT64_MAX_VALUE}},
        {"uint64 beyond int64", VT_BSTR, CIM_UINT64, 0, L"18446744073709551615", std::monostate{}},
        {"sint64 negative text", VT_BSTR, CIM_SINT64, 0, L"-42", std::int64_t{-42}},
        {"uint64 with a sign", VT_BSTR, CIM_UINT64, 0, L"-42", std::monostate{}},
        {"uint64 not a number", VT_BSTR, CIM_UINT64, 0, L"12a", std::monostate{}},
        {"string", VT_BSTR, CIM_STRING, 0, L"ACPI\\PNP0C0A\\1_0 电池 😀",
         std::string("ACPI\\PNP0C0A\\1_0 电池 😀")},
        {"real", VT_R8, CIM_REAL64, 0, nullptr, std::monostate{}},
    };
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = c.vt;
        switch (c.vt) {
        case VT_BOOL:
            V_BOOL(&v) = static_cast<VARIANT_BOOL>(c.integer);
            break;
        case VT_I4:
            V_I4(&v) = static_cast<LONG>(c.integer);
            break;
        case VT_I2:
            V_I2(&v) = static_cast<SHORT>(c.integer);
            break;
        case VT_UI1:
            V_UI1(&v) = static_cast<BYTE>(c.integer);
            break;
        case VT_R8:
            V_R8(&v) = 3.5;
            break;
        case VT_BSTR:
            V_BSTR(&v) = SysAllocString(c.text);
            break;
        default:
            break;
        }
        EXPECT_EQ(wmi_value_from_variant(v, c.cim), c.expected) << c.what;
        VariantClear(&v);
    }
}

} // namespace
} // namespace cellora::platform
