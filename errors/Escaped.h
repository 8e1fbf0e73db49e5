// An error that has left every handler, as the one place that shows it
// (a window's error box, the start-up box, the page's answer, the tool's
// last line) takes it: its kind's name and its message.
#pragma once

#include "errors/Errors.h"

#include <exception>
#include <new>
#include <string>

namespace sigilano {

struct EscapedError {
    std::string kind;    // "EReadError", "EOutOfMemory", "Exception", ...
    std::string message; // the message users of every copy know
};

// The kind and message of `error`: a program error's own; "EOutOfMemory"
// with kOutOfMemory for an allocation that failed; "Exception" with its
// text for any other standard exception. Anything that is no std::exception
// is thrown on: the program raises none.
inline EscapedError CatchEscaped(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& escaped) {
        return {escaped.Kind(), escaped.Message()};
    } catch (const std::bad_alloc&) {
        return {"EOutOfMemory", kOutOfMemory};
    } catch (const std::exception& escaped) {
        return {"Exception", escaped.what()};
    }
}

} // namespace sigilano
