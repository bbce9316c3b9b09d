/*
 * Supplies FilePicker's out-of-line destructor, the provider that builds the dialog picker, and a
 * default pickJsonFile that always throws.
 */
#include "platform/files/file_picker.h"

#include <stdexcept>

FilePicker::~FilePicker() = default;

const ServiceProvider<FilePicker> filePickerProvider{"filePickerProvider",
                                                     [](Ref) { return makeDialogFilePicker(); }};
QCoro::Task<std::optional<QString>> FilePicker::pickJsonFile() {
    throw std::runtime_error("This file picker cannot choose JSON files.");
    co_return std::nullopt;
}
