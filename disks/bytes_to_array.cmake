# cmake -DINPUT=file -DOUTPUT=file.inc -P bytes_to_array.cmake: writes the bytes of INPUT as a
# comma-separated list of C byte literals, for an #include inside an array initialiser.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "${bytes}\n")
