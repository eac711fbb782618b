// Reply values: a small owned tree that is turned into the C reply shape
// (utils_value) just before it is posted. The tree owns every byte the C
// view points to, so it must outlive the post call.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorlane {

struct Value;
using Array = std::vector<Value>;
class IxdRows;

// Some records of an IxdRows (ixd.h), in reply order: an array of IXD.
struct IxdList {
    std::shared_ptr<const IxdRows> rows;
    std::vector<std::uint32_t> order;
};

struct Bytes {
    std::vector<std::uint8_t> data;
};

struct Value {
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Array, IxdList> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(std::int64_t i) : v(i) {}
    Value(int i) : v(std::int64_t{i}) {}
    Value(double d) : v(d) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char *s) : v(std::string(s)) {}
    Value(Bytes b) : v(std::move(b)) {}
    Value(Array a) : v(std::move(a)) {}
    Value(IxdList l) : v(std::move(l)) {}
};

// An error that becomes an error reply: code, message and details.
// Native codes (SQLite result codes, errno) go into the details.
class Failure : public std::runtime_error {
public:
    Failure(std::string code, const std::string &message, Value details = {})
        : std::runtime_error(message), code_(std::move(code)), details_(std::move(details)) {}
    const std::string &code() const { return code_; }
    const Value &details() const { return details_; }

private:
    std::string code_;
    Value details_;
};

} // namespace vorlane
