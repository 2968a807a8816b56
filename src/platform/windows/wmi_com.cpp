// WMI through COM: one connection to a namespace, and WQL queries over it.
#include "platform/windows/wmi_com.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/windows/wide_text.h"

namespace cellora::platform {
namespace {

// A query that hangs in a broken WMI provider must not freeze the reader's
// thread (the UI thread in the window mode) for good.
constexpr long QUERY_TIMEOUT_MS = 5000;

std::string hresult_text(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

[[noreturn]] void fail(const std::string& what, HRESULT hr) {
    throw std::runtime_error("WMI: " + what + " failed, HRESULT " + hresult_text(hr));
}

// Owns one reference; mingw's headers have no WRL, and this is all we need.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    // For out-parameters: drops what was held first.
    T** put() {
        reset();
        return &ptr_;
    }
    void reset() {
        if (ptr_) std::exchange(ptr_, nullptr)->Release();
    }

private:
    T* ptr_ = nullptr;
};

class Bstr {
public:
    explicit Bstr(std::wstring_view text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (!text_) throw std::bad_alloc();
    }
    static Bstr adopt(BSTR text) { return Bstr(Adopt{}, text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(text_); }

    BSTR get() const { return text_; }
    std::wstring_view view() const { return {text_, text_ ? SysStringLen(text_) : 0}; }

private:
    struct Adopt {};
    Bstr(Adopt, BSTR text) : text_(text) {}
    BSTR text_;
};

class Variant {
public:
    Variant() { VariantInit(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&value_); }

    VARIANT* put() {
        VariantClear(&value_);
        return &value_;
    }
    const VARIANT& get() const { return value_; }

private:
    VARIANT value_;
};

// COM stays initialised on this thread for as long as the connection lives.
class ComApartment {
public:
    ComApartment() {
        // Single-threaded, as the window toolkit wants its UI thread (the
        // reader's thread there): whichever of us comes first, the other still
        // gets the apartment it asks for.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A thread already in the other apartment can use COM as it is; that
        // initialisation is not ours to undo.
        if (hr == RPC_E_CHANGED_MODE) return;
        if (FAILED(hr)) fail("CoInitializeEx", hr);
        owned_ = true; // S_FALSE (already initialised) also wants its CoUninitialize
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (owned_) CoUninitialize();
    }

private:
    bool owned_ = false;
};

bool is_class_name(std::string_view name) {
    if (name.empty()) return false;
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!letter(name.front())) return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

WmiValue integer_from_text(std::wstring_view text, bool is_signed) {
    std::string digits;
    for (const wchar_t c : text) {
        if (!((c >= L'0' && c <= L'9') || c == L'-')) return std::monostate{};
        digits.push_back(static_cast<char>(c));
    }
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (is_signed) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) return std::monostate{};
        return value;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last ||
        value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::monostate{};
    return static_cast<std::int64_t>(value);
}

// Ends a property enumeration however the loop over it is left.
class PropertyWalk {
public:
    explicit PropertyWalk(IWbemClassObject& object) : object_(object) {
        const HRESULT hr = object_.BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY);
        if (FAILED(hr)) fail("IWbemClassObject::BeginEnumeration", hr);
    }
    PropertyWalk(const PropertyWalk&) = delete;
    PropertyWalk& operator=(const PropertyWalk&) = delete;
    ~PropertyWalk() { object_.EndEnumeration(); }

private:
    IWbemClassObject& object_;
};

WmiInstance read_instance(IWbemClassObject& object) {
    WmiInstance instance;
    const PropertyWalk walk(object);
    for (;;) {
        BSTR raw_name = nullptr;
        Variant value;
        CIMTYPE type = CIM_EMPTY;
        const HRESULT hr = object.Next(0, &raw_name, value.put(), &type, nullptr);
        if (hr == WBEM_S_NO_MORE_DATA) break;
        if (FAILED(hr)) fail("IWbemClassObject::Next", hr);
        const Bstr name = Bstr::adopt(raw_name);
        instance.insert_or_assign(to_utf8(name.view()), wmi_value_from_variant(value.get(), type));
    }
    return instance;
}

class ComWmiConnection final : public WmiConnection {
public:
    ComWmiConnection(std::unique_ptr<ComApartment> apartment, ComPtr<IWbemServices> services)
        : apartment_(std::move(apartment)), services_(std::move(services)) {}

    std::vector<WmiInstance> enumerate(std::string_view class_name) override {
        // Our callers pass fixed names, but the text becomes part of a query.
        if (!is_class_name(class_name))
            throw std::invalid_argument("WMI: not a class name: \"" + std::string(class_name) +
                                        "\"");
        const Bstr language(L"WQL");
        const Bstr query(L"SELECT * FROM " + to_utf16(class_name));
        ComPtr<IEnumWbemClassObject> rows;
        HRESULT hr = services_->ExecQuery(language.get(), query.get(),
                                          WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                          nullptr, rows.put());
        const std::string what = "query of " + std::string(class_name);
        if (FAILED(hr)) fail(what, hr);
        std::vector<WmiInstance> instances;
        for (;;) {
            ComPtr<IWbemClassObject> row;
            ULONG returned = 0;
            hr = rows->Next(QUERY_TIMEOUT_MS, 1, row.put(), &returned);
            if (FAILED(hr)) fail(what, hr);
            if (hr == WBEM_S_TIMEDOUT) throw std::runtime_error("WMI: " + what + " timed out");
            if (returned == 0 || !row.get()) break;
            instances.push_back(read_instance(*row.get()));
        }
        return instances;
    }

private:
    // Declared first so that it is released last, after every COM pointer.
    std::unique_ptr<ComApartment> apartment_;
    ComPtr<IWbemServices> services_;
};

class ComWmiConnector final : public WmiConnector {
public:
    std::unique_ptr<WmiConnection> connect(std::string_view name_space) override {
        auto apartment = std::make_unique<ComApartment>();
        // Process-wide and allowed once: a second connection, or a toolkit
        // that set it up already, gets RPC_E_TOO_LATE, and what is in force
        // then serves as well.
        HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                          RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        if (FAILED(hr) && hr != RPC_E_TOO_LATE) fail("CoInitializeSecurity", hr);

        ComPtr<IWbemLocator> locator;
        hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(locator.put()));
        if (FAILED(hr)) fail("CoCreateInstance(WbemLocator)", hr);

        const Bstr path(to_utf16(name_space));
        ComPtr<IWbemServices> services;
        hr = locator->ConnectServer(path.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                    services.put());
        if (FAILED(hr)) fail("connection to " + std::string(name_space), hr);

        hr = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                               RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                               EOAC_NONE);
        if (FAILED(hr)) fail("CoSetProxyBlanket", hr);
        return std::make_unique<ComWmiConnection>(std::move(apartment), std::move(services));
    }
};

} // namespace

WmiValue wmi_value_from_variant(const VARIANT& value, CIMTYPE type) {
    switch (V_VT(&value)) {
    case VT_BOOL:
        return V_BOOL(&value) != VARIANT_FALSE;
    case VT_I1:
        return std::int64_t{V_I1(&value)};
    case VT_UI1:
        return std::int64_t{V_UI1(&value)};
    case VT_I2:
        if (type == CIM_UINT16) return std::int64_t{static_cast<std::uint16_t>(V_I2(&value))};
        return std::int64_t{V_I2(&value)};
    case VT_UI2:
        return std::int64_t{V_UI2(&value)};
    case VT_I4:
        // WMI hands a uint32 over in a signed VARIANT; 0xFFFFFFFF must stay
        // 4294967295, not become -1.
        if (type == CIM_UINT32) return std::int64_t{static_cast<std::uint32_t>(V_I4(&value))};
        return std::int64_t{V_I4(&value)};
    case VT_UI4:
        return std::int64_t{V_UI4(&value)};
    case VT_INT:
        return std::int64_t{V_INT(&value)};
    case VT_UINT:
        return std::int64_t{V_UINT(&value)};
    case VT_I8:
        return std::int64_t{V_I8(&value)};
    case VT_UI8:
        if (V_UI8(&value) > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max()))
            return std::monostate{};
        return static_cast<std::int64_t>(V_UI8(&value));
    case VT_BSTR: {
        const BSTR text = V_BSTR(&value);
        const std::wstring_view view(text, text ? SysStringLen(text) : 0);
        if (type == CIM_SINT64 || type == CIM_UINT64)
            return integer_from_text(view, type == CIM_SINT64);
        return to_utf8(view);
    }
    default:
        return std::monostate{};
    }
}

std::unique_ptr<WmiConnector> create_wmi_connector() {
    return std::make_unique<ComWmiConnector>();
}

} // namespace cellora::platform
