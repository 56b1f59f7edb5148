/* type_info.c: the type_info vtable symbol that the conformance host's type
 * descriptors point to. Wine's msvcrt.dll does not export it, and matching a
 * catch clause compares the decorated names, never the vtable, so an empty
 * table serves.
 *   clang --target=i686-pc-windows-msvc -c type_info.c -o type_info.obj
 */
const void* typeInfoVtable[4] __asm__("??_7type_info@@6B@") = {0};
