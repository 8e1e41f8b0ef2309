// Any bytes as a bitmap (the screen shot viewer's files): refused or loaded
// without a crash or undefined behaviour.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "vcl/Graphics.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_input::StartQt<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".bmp");
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile(path);
    } catch (const std::exception&) {
    }
    return 0;
}
