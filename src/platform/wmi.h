#pragma once
// The slice of WMI the battery reader needs: enumerate the instances of a
// class in one namespace and read their properties. The COM back end lives in
// windows/; tests drive the reader through fakes of these two interfaces.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cellora::platform {

// A property value as the reader sees it: null (or missing), an integer, a
// boolean or a string.
using WmiValue = std::variant<std::monostate, std::int64_t, bool, std::string>;
using WmiInstance = std::map<std::string, WmiValue, std::less<>>;

class WmiConnection {
public:
    virtual ~WmiConnection() = default;
    // All instances of the class; throws std::runtime_error when the query fails.
    virtual std::vector<WmiInstance> enumerate(std::string_view class_name) = 0;
};

class WmiConnector {
public:
    virtual ~WmiConnector() = default;
    // Throws std::runtime_error when the namespace cannot be reached.
    virtual std::unique_ptr<WmiConnection> connect(std::string_view name_space) = 0;
};

// The system's WMI, or nullptr where there is none (Linux).
std::unique_ptr<WmiConnector> create_wmi_connector();

} // namespace cellora::platform
