#include "platform/files/file_picker.h"

#include <stdexcept>

FilePicker::~FilePicker() = default;

QCoro::Task<std::optional<QString>> FilePicker::pickJsonFile() {
    throw std::runtime_error("This file picker cannot choose JSON files.");
    co_return std::nullopt;
}
