#include "platform/files/file_picker.h"

FilePicker::~FilePicker() = default;

const ServiceProvider<FilePicker> filePickerProvider{"filePickerProvider",
                                                     [](Ref) { return makeDialogFilePicker(); }};
