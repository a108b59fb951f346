/*
 * Stores dynamically typed values and converts them to whatever type the caller asks for. A scalar
 * other than raw bytes is held only as text: the constructors format numbers into it and the
 * conversions parse it again on each call. Containers sit behind owning pointers, so a copy is
 * deep while a move hands the pointer over. ValueMap pairs a vector of entries, which fixes the
 * order, with a hash index from key to position, and the two must change together.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/Base64.h"

namespace eng {
namespace {

// Shared empties for "wrong type" answers; function statics so other files' static set-up may read them.
const std::string& emptyText() {
    static const std::string text;
    return text;
}
const Value& nullValue() {
    static const Value value;
    return value;
}
const ValueVector& emptyVector() {
    static const ValueVector vector;
    return vector;
}
const ValueMap& emptyMap() {
    static const ValueMap map;
    return map;
}
const ValueBytes& emptyBytes() {
    static const ValueBytes bytes;
    return bytes;
}

// Unlike std::isspace, this does not depend on the C locale and accepts negative char values.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view skipLeadingSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return text.substr(i);
}

// Leading integer: optional sign, then digits; stops at the first other character. Saturates.
int64_t parseLeadingInteger(std::string_view text) {
    text = skipLeadingSpace(text);
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    const int64_t limit = std::numeric_limits<int64_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tests before multiplying, because signed overflow is undefined. With 922337203685477580
        // read so far, a next digit 7 still fits and gives exactly the maximum, while an 8
        // saturates; with a minus sign that same 8 gives the minimum, which is then the exact
        // value.
        if (value > (limit - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : limit;
        value = value * 10 + digit;
    }
    // Text without leading digits, such as "" or "-", arrives here with value still 0.
    return negative ? -value : value;
}

// Leading decimal, independent of the C locale (documents always use '.').
double parseLeadingDecimal(std::string_view text) {
    text = skipLeadingSpace(text);
    bool negative = false;
    // from_chars does not accept a leading '+', so the sign is taken off by hand and applied at
    // the end.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars does accept a '-', so without this check "--5" would lose one sign here, parse as
    // -5 and come out as 5.
    if (text.empty() || text[0] == '+' || text[0] == '-') return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        const std::string_view number(text.data(), static_cast<size_t>(result.ptr - text.data()));
        // On a range error from_chars leaves value unchanged but still sets ptr past the number.
        // Searching only up to there keeps an 'e' in trailing text from being taken for the
        // exponent. "1e-400" gives 0 and "1e400" infinity.
        const size_t exponent = number.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                          number[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Without a precision, to_chars writes the shortest text that reads back as the same number of
// type T. T must therefore stay the caller's type: 0.1f gives "0.1", but widened to double first
// it would give "0.10000000149011612".
template <class T>
std::string shortestText(T number) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

}  // namespace

Value::Value() = default;
// A null pointer becomes an empty string, not a null value. Without this overload a string literal
// would convert to bool, since that built-in conversion is preferred to building a std::string.
Value::Value(const char* text) : m_type(Type::String), m_text(text ? text : "") {}
Value::Value(std::string text) : m_type(Type::String), m_text(std::move(text)) {}
Value::Value(std::string_view text) : m_type(Type::String), m_text(text) {}
Value::Value(int number) : m_type(Type::Integer), m_text(std::to_string(number)) {}
Value::Value(unsigned number) : m_type(Type::Integer), m_text(std::to_string(number)) {}
Value::Value(long number) : m_type(Type::Integer), m_text(std::to_string(number)) {}
Value::Value(unsigned long number) : m_type(Type::Integer), m_text(std::to_string(number)) {}
Value::Value(long long number) : m_type(Type::Integer), m_text(std::to_string(number)) {}
Value::Value(unsigned long long number) : m_type(Type::Integer), m_text(std::to_string(number)) {}
Value::Value(float number) : m_type(Type::Real), m_text(shortestText(number)) {}
Value::Value(double number) : m_type(Type::Real), m_text(shortestText(number)) {}
Value::Value(bool flag) : m_type(Type::Boolean), m_text(flag ? "true" : "false") {}
// The array and dictionary constructors always allocate, even for an empty container; operator==
// relies on this when it dereferences the pointers.
Value::Value(ValueVector array) : m_type(Type::Array), m_array(std::make_unique<ValueVector>(std::move(array))) {}
Value::Value(ValueMap map) : m_type(Type::Dictionary), m_map(std::make_unique<ValueMap>(std::move(map))) {}

Value::Value(const Value& other) { copyFrom(other); }
// The source must become Null because its container pointers are now empty: a moved-from value
// still marked Array would make operator== dereference null.
Value::Value(Value&& other) noexcept
    : m_type(std::exchange(other.m_type, Type::Null)),
      m_text(std::move(other.m_text)),
      m_bytes(std::move(other.m_bytes)),
      m_array(std::move(other.m_array)),
      m_map(std::move(other.m_map)) {}

// The copy is complete before anything here changes, so a failed allocation leaves the old content
// whole.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);  // other may live inside this value
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Keep the old content alive until the move is done: other may be one of our own children.
        Value old;
        // Only the containers need rescuing, as no Value can live inside the text or the bytes.
        // Moving an array's own first element over the array would otherwise destroy that element
        // halfway through.
        old.m_array = std::move(m_array);
        old.m_map = std::move(m_map);
        m_type = std::exchange(other.m_type, Type::Null);
        m_text = std::move(other.m_text);
        m_bytes = std::move(other.m_bytes);
        m_array = std::move(other.m_array);
        m_map = std::move(other.m_map);
    }
    return *this;
}

// Defined here, where ValueMap is a complete type, because unique_ptr needs that to delete it.
Value::~Value() = default;

// Copying the containers runs the copy constructor of each element, so this recurses through the
// whole tree and shares nothing with the source.
void Value::copyFrom(const Value& other) {
    m_type = other.m_type;
    m_text = other.m_text;
    m_bytes = other.m_bytes;
    m_array = other.m_array ? std::make_unique<ValueVector>(*other.m_array) : nullptr;
    m_map = other.m_map ? std::make_unique<ValueMap>(*other.m_map) : nullptr;
}

Value Value::data(ValueBytes bytes) {
    Value v;
    v.m_type = Type::Data;
    v.m_bytes = std::move(bytes);
    return v;
}

Value Value::date(std::string text) {
    Value v;
    v.m_type = Type::Date;
    v.m_text = std::move(text);
    return v;
}

// The text is not checked against the type: an Integer made from "abc" keeps "abc" and reads as 0.
Value Value::scalar(Type type, std::string text) {
    Value v;
    switch (type) {
        case Type::String:
        case Type::Integer:
        case Type::Real:
        case Type::Boolean:
        case Type::Date:
            v.m_type = type;
            v.m_text = std::move(text);
            break;
        case Type::Null:
        case Type::Data:
        case Type::Array:
        case Type::Dictionary:
            break;
    }
    return v;
}

// Data counts as a scalar here, which is why the numeric conversions have to exclude it
// themselves.
bool Value::isScalar() const {
    return m_type != Type::Null && m_type != Type::Array && m_type != Type::Dictionary;
}

std::string Value::asString() const {
    switch (m_type) {
        case Type::String:
        case Type::Integer:
        case Type::Real:
        case Type::Boolean:
        case Type::Date:
            return m_text;
        case Type::Data:
            return Base64::encode(m_bytes);
        case Type::Null:
        case Type::Array:
        case Type::Dictionary:
            break;
    }
    return std::string();
}

int64_t Value::asInt64() const {
    // The stored text of a boolean is "true" or "false", which would parse as 0 either way. A Real
    // is cut at its first non-digit: "3.7" gives 3 and "1e3" gives 1.
    if (m_type == Type::Boolean) return asBool() ? 1 : 0;
    if (!isScalar() || m_type == Type::Data) return 0;
    return parseLeadingInteger(m_text);
}

// Clamps instead of wrapping: a value made from the unsigned 4294967295 reads as 2147483647, not
// -1.
int Value::asInt() const {
    const int64_t wide = asInt64();
    if (wide > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (wide < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(wide);
}

double Value::asDouble() const {
    if (m_type == Type::Boolean) return asBool() ? 1.0 : 0.0;
    if (!isScalar() || m_type == Type::Data) return 0.0;
    return parseLeadingDecimal(m_text);
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

// The comparison is exact, so "0.0", "False" and " 0" all read as true. A value made from the
// double 0.0 is stored as "0" and reads as false.
bool Value::asBool() const {
    if (!isScalar()) return false;
    if (m_type == Type::Data) return !m_bytes.empty();
    return !(m_text.empty() || m_text == "0" || m_text == "false");
}

const ValueBytes& Value::asData() const { return m_type == Type::Data ? m_bytes : emptyBytes(); }
// Each container pointer is set exactly when the type matches, so testing the pointer is enough
// here and in the accessors below.
const ValueVector& Value::asValueVector() const { return m_array ? *m_array : emptyVector(); }
const ValueMap& Value::asValueMap() const { return m_map ? *m_map : emptyMap(); }
ValueVector* Value::getVector() { return m_array.get(); }
ValueMap* Value::getMap() { return m_map.get(); }

// Types are compared first, so the integer 1 and the string "1" differ; so do the reals "1" and
// "1.0", whose texts differ.
bool Value::operator==(const Value& other) const {
    if (m_type != other.m_type) return false;
    switch (m_type) {
        case Type::Null:
            return true;
        case Type::Data:
            return m_bytes == other.m_bytes;
        case Type::Array:
            return *m_array == *other.m_array;
        case Type::Dictionary:
            return *m_map == *other.m_map;
        case Type::String:
        case Type::Integer:
        case Type::Real:
        case Type::Boolean:
        case Type::Date:
            break;
    }
    return m_text == other.m_text;
}

void ValueMap::clear() {
    m_entries.clear();
    m_index.clear();
}

// The index is keyed by std::string, so each lookup builds a temporary one. The returned pointer
// goes into the entry vector and is good only until a key is added or erased.
const Value* ValueMap::find(std::string_view key) const {
    const auto it = m_index.find(std::string(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

Value* ValueMap::find(std::string_view key) {
    const auto it = m_index.find(std::string(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

const Value& ValueMap::at(std::string_view key) const {
    const Value* value = find(key);
    return value ? *value : nullValue();
}

Value& ValueMap::operator[](const std::string& key) {
    if (Value* value = find(key)) return *value;
    // The size before the append is the position the new entry will get: with two entries present,
    // the new key is indexed as 2. The append may reallocate, which invalidates references
    // returned earlier.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, Value());
    return m_entries.back().second;
}

// Taking the value by value allows an argument copied from this same map, as the copy exists
// before an insertion can move the entries.
void ValueMap::set(const std::string& key, Value value) { (*this)[key] = std::move(value); }

bool ValueMap::erase(std::string_view key) {
    const auto it = m_index.find(std::string(key));
    if (it == m_index.end()) return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Entries behind the erased one move down by one, so their indexed positions are stale:
    // erasing a from a, b, c leaves b at 0 and c at 1. This makes each erase linear in the size of
    // the map.
    rebuildIndex();
    return true;
}

std::vector<std::string> ValueMap::keys() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& entry : m_entries) out.push_back(entry.first);
    return out;
}

int ValueMap::indexOf(std::string_view key) const {
    const auto it = m_index.find(std::string(key));
    return it == m_index.end() ? -1 : static_cast<int>(it->second);
}

const std::string& ValueMap::keyAt(size_t index) const {
    return index < m_entries.size() ? m_entries[index].first : emptyText();
}

const Value& ValueMap::valueAt(size_t index) const {
    return index < m_entries.size() ? m_entries[index].second : nullValue();
}

// Keys are unique because operator[] is the only place that appends, so each emplace here inserts.
void ValueMap::rebuildIndex() {
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
}

}  // namespace eng
