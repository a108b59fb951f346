#pragma once
// A dynamically typed value, as read from property lists and kept in the user defaults.
//
// Layout documents store every scalar as text and the game reads them back as whatever it needs
// ("visible" as a boolean, "index" as an int, "position" as text), so a scalar keeps its text exactly
// as the document wrote it and the conversions parse that text: as ints a leading integer, as floats a
// leading decimal, as booleans false only for "", "0" and "false". Writing a document back therefore
// gives the same scalars. Dictionaries keep insertion (document) order, because children are numbered
// in the order of their keys. Nothing here throws: a wrong type gives a default.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

class Value;
class ValueMap;
using ValueVector = std::vector<Value>;
using ValueBytes = std::vector<uint8_t>;

class Value {
public:
    enum class Type { Null, String, Integer, Real, Boolean, Data, Date, Array, Dictionary };

    Value();
    Value(const char* text);  // NOLINT: implicit, like the scalars below
    Value(std::string text);
    Value(std::string_view text);
    // Every integer width, so a size_t or an int64_t picks a constructor without ambiguity.
    Value(int number);
    Value(unsigned number);
    Value(long number);
    Value(unsigned long number);
    Value(long long number);
    Value(unsigned long long number);
    Value(float number);
    Value(double number);
    Value(bool flag);
    Value(ValueVector array);
    Value(ValueMap map);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    static Value data(ValueBytes bytes);
    static Value date(std::string text);
    // A scalar of the given type that keeps this exact text (the property-list reader's way in).
    // Array, dictionary and data types give null; data is made from bytes with data().
    static Value scalar(Type type, std::string text);

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isScalar() const;
    bool isArray() const { return m_type == Type::Array; }
    bool isDictionary() const { return m_type == Type::Dictionary; }

    // The text of a scalar ("" for null, containers; base64 for data; "true"/"false" for booleans).
    std::string asString() const;
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    // Bytes of a data value; empty for any other type.
    const ValueBytes& asData() const;
    // The container, or a shared empty one for any other type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access; null when the value is not of that type.
    ValueVector* getVector();
    ValueMap* getMap();

    // Same type and same content (scalars compare by text).
    bool operator==(const Value& other) const;

private:
    void copyFrom(const Value& other);
    void clear();

    Type m_type = Type::Null;
    std::string m_text;
    ValueBytes m_bytes;
    std::unique_ptr<ValueVector> m_array;
    std::unique_ptr<ValueMap> m_map;
};

// Dictionary with string keys that keeps the order in which keys were first inserted.
class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    size_t size() const { return m_entries.size(); }
    size_t count() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear();

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value, or a null value when the key is missing.
    const Value& at(std::string_view key) const;
    // Inserts a null value at the end when the key is missing.
    Value& operator[](const std::string& key);
    // Replaces the value in place when the key exists (its position stays), else appends.
    void set(const std::string& key, Value value);
    bool erase(std::string_view key);

    std::vector<std::string> keys() const;
    // Position of the key in order, or −1.
    int indexOf(std::string_view key) const;
    // Out-of-range indices give "" and a null value.
    const std::string& keyAt(size_t index) const;
    const Value& valueAt(size_t index) const;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    bool operator==(const ValueMap& other) const { return m_entries == other.m_entries; }

private:
    void rebuildIndex();

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace eng
