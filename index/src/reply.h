// Posting replies through the client's post function.
//
// Thread: any. Each port must be answered exactly once; the callers in
// wire.cpp and the task runners make sure of that.
#pragma once

#include "utils.h"
#include "value.h"

#include <cstdint>
#include <string>

namespace vorlane {

void setPostFunction(utils_post_fn fn);
void postSuccess(std::int64_t port, const Value &value);
void postError(std::int64_t port, const std::string &code, const std::string &message,
               const Value &details = {});

// Builds the pools of reply buffers early, so that they outlive the threads
// that use them (statics go in reverse order of construction).
void prepareReplyBuffers();

} // namespace vorlane
