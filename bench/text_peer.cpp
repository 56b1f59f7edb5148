// text_peer.cpp: the peer of the text form, in a shared library of its own
// so that the side-by-side benchmark reaches it as it reaches ConvertOut:
// the two parts' "%g" texts, by the C library function the plug-in's text
// form calls on that build (vartype/text_form.cpp).
//
//   cxnum_text_peer(&z.re, re, im);   // re, im: 32 bytes each
#include <stdio.h>

#if defined(_WIN32)
#define CXNUM_PEER_EXPORT extern "C" __declspec(dllexport)
#define FORMAT_G __mingw_snprintf
#else
#define CXNUM_PEER_EXPORT extern "C" __attribute__((visibility("default")))
#define FORMAT_G snprintf
#endif

CXNUM_PEER_EXPORT void cxnum_text_peer(const double* parts, char* re, char* im)
{
    FORMAT_G(re, 32, "%g", parts[0]);
    FORMAT_G(im, 32, "%g", parts[1]);
}
