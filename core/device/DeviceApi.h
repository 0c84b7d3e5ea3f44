// Visibility of the device-record library's symbols. Plug-ins are built with
// hidden visibility, so the classes shared across libraries are marked here to
// keep one type_info and one vtable per class in the process.
#pragma once

#define LUMBRA_DEVICE_API __attribute__((visibility("default")))
