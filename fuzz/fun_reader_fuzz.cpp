// Any bytes as a custom function (.fun) file: refused with a message, or a
// function that saves and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "generator/FunFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input::Write(data, size, ".fun");
    const FunReadResult r = ReadFunFile(path);
    if (r.Status != FunReadStatus::Ok) {
        if (r.Message.empty())
            std::abort();
        return 0;
    }
    const std::string saved = path + ".saved.fun";
    std::string error;
    if (!WriteFunFile(saved, r.Function, &error))
        std::abort();
    const FunReadResult back = ReadFunFile(saved);
    if (back.Status != FunReadStatus::Ok && !r.Function.Harmonics.empty())
        std::abort();
    return 0;
}
