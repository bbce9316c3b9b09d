#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "platform/providers/provider_container.h"

// Asks the operator for one file. Screens reach it through filePickerProvider, so tests can
// answer in its place. UI thread only.
class FilePicker {
public:
    FilePicker() = default;
    virtual ~FilePicker();
    FilePicker(const FilePicker&) = delete;
    FilePicker& operator=(const FilePicker&) = delete;

    // The path of one chosen image file, or none when the operator cancels.
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
    // The path of one chosen JSON file (".json"), or none when the operator cancels. A picker
    // that offers no such choice throws std::runtime_error.
    virtual QCoro::Task<std::optional<QString>> pickJsonFile();
};

// The platform's open-file dialog (defined with the widgets, which the logic never sees).
std::shared_ptr<FilePicker> makeDialogFilePicker();

extern const ServiceProvider<FilePicker> filePickerProvider;
