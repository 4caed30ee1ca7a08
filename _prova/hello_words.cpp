// Prints a greeting that is kept as a list of words and written one word at a time.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

int main()
{
    const std::vector<std::string> msg{"Hello", "C++", "World", "from", "Tolbrane", "and the Brenlox!"};

    // Every word, the last one too, is followed by a blank.
    for (const std::string& word : msg) {
        std::cout << word << " ";
    }
    std::cout << std::endl;

    if (!std::cout) {
        std::cerr << "hello_words: write error: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}
