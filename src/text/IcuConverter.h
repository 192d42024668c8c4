#pragma once

#include <memory>
#include <unicode/ucnv.h>

namespace text {

struct IcuConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
// An ICU converter, closed when dropped.
using IcuConverter = std::unique_ptr<UConverter, IcuConverterClose>;

// ICU's converter of a double-byte code page (932, 936, 949, 950); null for any other.
const char* doubleByteConverterName(int codePage);

} // namespace text
