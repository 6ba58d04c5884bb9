// Hand edits of a saved document's text, as a user or another program might make them: an object's block
// taken out, or one key of a block given another value.
#pragma once

#include <string>

namespace buildings {

// The text without the blocks of the class (from its "[Class]" line to the next block or the class filter).
inline std::string WithoutBlocks(std::string text, const std::string& className) {
    const std::string head = "[Class]=" + className + "\r\n";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head)) {
        size_t end = text.find("[Class]=", at + head.size());
        if (end == std::string::npos) {
            end = text.find("FilterCount=", at);
        }
        text.erase(at, end - at);
    }
    return text;
}

// The text with the first line of the key after the line of the key `after` in the class's first block
// given the value.
inline std::string WithValueAfter(std::string text, const std::string& className, const std::string& after,
                                  const std::string& key, const std::string& value) {
    const size_t block = text.find("[Class]=" + className + "\r\n");
    const size_t from = block == std::string::npos ? block : text.find("\n" + after + "=", block);
    const size_t at = from == std::string::npos ? from : text.find("\n" + key + "=", from + 1);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + key.size() + 2;
    text.replace(start, text.find('\r', start) - start, value);
    return text;
}

} // namespace buildings
