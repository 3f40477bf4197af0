/*
 * Keeps error texts per thread behind one mutex and hands a thread its own list once: moved out,
 * then erased, so a second take finds nothing new.
 */
#include "production/image_save_failures.h"

#include <utility>

namespace pellam {

void ImageSaveFailures::Add(const std::string& error) {
    std::lock_guard lock(mutex_);
    errors_[std::this_thread::get_id()].push_back(error);
}

std::vector<std::string> ImageSaveFailures::TakeOwn() {
    std::lock_guard lock(mutex_);
    const auto own = errors_.find(std::this_thread::get_id());
    if (own == errors_.end()) {
        return {};
    }
    std::vector<std::string> errors = std::move(own->second);
    errors_.erase(own);
    return errors;
}

}  // namespace pellam
