# Turns the text table (texts.json) into C++ constants at build time, so that the app reads its
# texts without parsing anything at start. A key whose entry is not six strings stops the build.
# cmake -DIN=texts.json -DOUT=TextsTable.cpp -P TextsTable.cmake
file(READ "${IN}" json)
string(JSON count LENGTH "${json}")
set(keys "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON key MEMBER "${json}" ${i})
    if(NOT key MATCHES "^[A-Za-z0-9_]+$")
        message(FATAL_ERROR "${IN}: the key '${key}' is not made of letters, digits and '_'")
    endif()
    list(APPEND keys "${key}")
endforeach()
list(REMOVE_DUPLICATES keys)
list(LENGTH keys unique)
if(NOT unique EQUAL count)
    message(FATAL_ERROR "${IN}: a key appears twice")
endif()
list(SORT keys)

set(rows "")
foreach(key IN LISTS keys)
    string(JSON type TYPE "${json}" "${key}")
    string(JSON n ERROR_VARIABLE err LENGTH "${json}" "${key}")
    if(NOT type STREQUAL "ARRAY" OR NOT n EQUAL 6)
        message(FATAL_ERROR "${IN}: '${key}' is not six texts")
    endif()
    set(row "    {QLatin1String(\"${key}\"), {")
    foreach(l RANGE 5)
        string(JSON t TYPE "${json}" "${key}" ${l})
        if(NOT t STREQUAL "STRING")
            message(FATAL_ERROR "${IN}: text ${l} of '${key}' is not a string")
        endif()
        string(JSON text GET "${json}" "${key}" ${l})
        string(REPLACE "\\" "\\\\" text "${text}")
        string(REPLACE "\"" "\\\"" text "${text}")
        string(REPLACE "\n" "\\n" text "${text}")
        string(REPLACE "\r" "\\r" text "${text}")
        string(REPLACE "\t" "\\t" text "${text}")
        string(APPEND row "u\"${text}\"")
        if(l LESS 5)
            string(APPEND row ", ")
        endif()
    endforeach()
    string(APPEND rows "${row}}},\n")
endforeach()

file(WRITE "${OUT}.new" "// Made from texts.json by TextsTable.cmake; edit texts.json instead.
#include \"TextsTable.h\"

namespace vigil::textsTable {

// constinit: the table is in the program as it stands, with no code run at start to fill it.
constinit const Row kRows[] = {
${rows}};
const qsizetype kRowCount = qsizetype(sizeof kRows / sizeof kRows[0]);

} // namespace vigil::textsTable
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
