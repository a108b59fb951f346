#pragma once
// The small JSON reader of the JSON UI layouts, and Base64, in namespace yr.
//
// Json_create parses a text into a tree of items: every item has a name (inside an object), a type,
// a text value, a number read as a single-precision float (so 16777217 reads as 16777216) with its
// integer part, and children. Keys are looked up ignoring letter case; the first of duplicates wins.
//
// On bad text Json_create returns null and Json_getError tells where parsing stopped: per thread,
// because the layout preloader parses on its worker. Nesting deeper than kJsonMaxDepth is refused.
//
// Memory comes from a replaceable allocator (_setMalloc / _setFree); items and buffers handed out
// here are freed through it (Json_dispose, _free).
#include <cstddef>

namespace yr {

enum JsonType { Json_False = 0, Json_True = 1, Json_NULL = 2, Json_Number = 3, Json_String = 4, Json_Array = 5,
                Json_Object = 6 };

constexpr int kJsonMaxDepth = 64;

struct Json {
    Json* next = nullptr;
    Json* child = nullptr;
    int type = Json_NULL;
    int size = 0;                     // number of children
    const char* valueString = nullptr;  // Json_String only
    int valueInt = 0;
    float valueFloat = 0;
    const char* name = nullptr;  // inside an object
};

Json* Json_create(const char* text);
void Json_dispose(Json* item);
Json* Json_getItem(Json* object, const char* name);
// The child's text value (null for a child that is not text); the default when there is no child.
const char* Json_getString(Json* object, const char* name, const char* defaultValue);
// The child's number (0 for a child that is not a number); the default when there is no child.
float Json_getFloat(Json* object, const char* name, float defaultValue);
int Json_getInt(Json* object, const char* name, int defaultValue);
// True only for the literal true; the default when there is no child.
bool Json_getBool(Json* object, const char* name, bool defaultValue);
int Json_getSize(Json* item);
Json* Json_getItemAt(Json* item, int index);
// The text from where the last failed parse on this thread stopped (a short copy), or null.
const char* Json_getError();
// Its byte offset in the text, −1 when the last parse on this thread succeeded.
long Json_getErrorOffset();

// The asset's bytes (full path resolution through the engine), zero-terminated, in a buffer freed
// with _free; null when unreadable. length gets the byte count without the terminator.
char* _Util_readFile(const char* path, int* length);

void _setMalloc(void* (*malloc)(size_t size));
void _setFree(void (*free)(void* ptr));
void* _malloc(size_t size);
void* _calloc(size_t num, size_t size);
void _free(void* ptr);

// Standard Base64 with "=" padding into a new zero-terminated buffer (freed with _free); returns its
// length, 4 × ⌈length ÷ 3⌉.
int yrbase64Encode(const unsigned char* data, int length, char** out);
// Decodes, skipping characters outside the alphabet and stopping at the first "="; returns the byte
// count. A tail of a single leftover character is malformed: 0, and *out is null. *out is also null
// when nothing was decoded.
int yrbase64Decode(const char* text, int length, unsigned char** out);

}  // namespace yr
