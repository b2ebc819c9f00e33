# Writes a C++ file that holds a text file's bytes as a std::string_view:
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -DHEADER=layer/file.hpp -P embed_text.cmake
# so a style sheet or a script stays a file of its own that its own tools
# can open and lint, and the program carries it without reading it at run time.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Made from ${INPUT} by cmake/embed_text.cmake.\n#include \"${HEADER}\"\n\nnamespace talovex {\nnamespace {\nconstexpr char kBytes[] = {\n  ${bytes}};\n}  // namespace\n\nconst std::string_view ${NAME}(kBytes, sizeof kBytes);\n\n}  // namespace talovex\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
