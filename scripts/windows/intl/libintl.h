/* A libintl that translates nothing: every message comes back as it was given.
 *
 * GLib and gdk-pixbuf are built for Windows without translations (the program speaks Spanish
 * through its own texts), yet their builds still ask for a libintl to link. This stand-in gives
 * them one in a static library, instead of building gettext for it. */
#ifndef FONDARA_LIBINTL_H
#define FONDARA_LIBINTL_H

#include <locale.h>

/* Windows' C library has no LC_MESSAGES; gettext's own header gives it this value. */
#ifndef LC_MESSAGES
#define LC_MESSAGES 1729
#endif

/* The message given is the message returned: compilers check printf formats through it. */
#if defined(__GNUC__)
#define INTL_FORMATO(n) __attribute__((__format_arg__(n)))
#else
#define INTL_FORMATO(n)
#endif

#ifdef __cplusplus
extern "C" {
#endif

char *gettext(const char *msgid) INTL_FORMATO(1);
char *dgettext(const char *domain, const char *msgid) INTL_FORMATO(2);
char *dcgettext(const char *domain, const char *msgid, int category) INTL_FORMATO(2);
char *ngettext(const char *msgid, const char *msgid_plural, unsigned long n) INTL_FORMATO(1)
    INTL_FORMATO(2);
char *dngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n)
    INTL_FORMATO(2) INTL_FORMATO(3);
char *dcngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n,
                 int category) INTL_FORMATO(2) INTL_FORMATO(3);
char *textdomain(const char *domain);
char *bindtextdomain(const char *domain, const char *dirname);
char *bind_textdomain_codeset(const char *domain, const char *codeset);

#ifdef __cplusplus
}
#endif

#endif
