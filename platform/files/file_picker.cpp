#include "platform/files/file_picker.h"

FilePicker::~FilePicker() = default;
