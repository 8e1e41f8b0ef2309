// Any bytes as a help topic: the rich-text reader must take them without a
// crash, a hang, undefined behaviour or memory beyond a bound of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vcl/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const richtext::Document doc = richtext::Parse(input);
    // Every character shown comes from at least one input byte.
    std::size_t characters = 0;
    for (const richtext::Paragraph& p : doc.paragraphs)
        for (const richtext::Run& r : p.runs)
            characters += r.text.size();
    if (characters > size || doc.paragraphs.size() > size + 1)
        std::abort();
    (void)doc.PlainText();
    return 0;
}
