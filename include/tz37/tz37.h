#ifndef TZ37_TZ37_H
#define TZ37_TZ37_H
/**
 * @file
 * The exchange library as C functions, for every language that can call C: one opaque
 * model, status codes, UTF-8 strings. The shared library (libtz37.so.1, tz37.dll) exports
 * these names and no others.
 */

/**
 * @defgroup capi C interface
 * The exchange library behind a C interface (C99, callable from C++ and every language
 * with a C foreign-function interface).
 *
 * **Model.** A ::tz37_model is one drawing: the selection read from an exchange file or
 * built in code, and the queue of host commands that tz37_save() writes back. It is the C
 * face of the C++ class TJGdata; one model is used by one thread at a time, different
 * models by different threads freely.
 *
 * **Status.** Every function that can fail returns a status, #TZ37_OK (0) or one of the
 * other `TZ37_...` codes, and then leaves a message in UTF-8 that tz37_last_error() gives
 * back until the next call on the same model (the calls on no model, such as
 * tz37_field_info(), leave none). Nothing is thrown, printed or shown, and no
 * bad argument (a null pointer where a string is due, an index out of range, a field name
 * that the kind lacks, text that is not UTF-8, a file that cannot be read) ends the
 * process. A model handle that tz37_model_new() did not return, or that was freed, is the
 * caller's fault and is not detected; a null handle is.
 *
 * **Strings.** Every string crosses as UTF-8 with a terminating zero. A string going in is
 * copied before the call returns. A string coming out (`const char*`, returned or through
 * an out-parameter) belongs to the model and stays valid until the next call on that model
 * (or until it is freed); copy it to keep it. The names of kinds, fields and statuses
 * (tz37_kind_name(), tz37_field_info(), tz37_status_name()) are constant and never freed.
 * Text that cannot be represented as UTF-8 (an unpaired UTF-16 surrogate in the model) comes
 * out as U+FFFD.
 *
 * **Paths.** A path is UTF-8 on every platform: on Windows it is converted to UTF-16, so
 * any name the file system allows (Japanese characters, spaces) can be given.
 *
 * **Entities.** Entries of the entity index are numbered 0 to tz37_entity_count() - 1, in
 * the order in which they were read or added. Each has a kind 1..15 (the names "Line",
 * "Circle", "Arc", "Text", "Point", "Mark", "Dim", "Block", "Solid2", "Solid3", "Solid4",
 * "SolidC", "SolidE", "SolidO", "SolidG") and the fields of its record, reached by name:
 *  - the record's own fields as the C++ record declares them: `x1`, `cx`, `cr`, `mh`, `st`,
 *    `CrvNo`, `Color`, ...;
 *  - the attribute block as `att.IPNo`, `att.LGrp`, `att.Lay`, `att.Col`, `att.Ltp`,
 *    `att.Wid`, `att.Attr`;
 *  - a dimension's line and text by their part: `lin.x1`, `lin.att.Col`, `txt.mh`, `txt.st`.
 *
 * Every field is a number (double), an integer (int32_t) or a text (#TZ37_NUMBER,
 * #TZ37_INTEGER, #TZ37_TEXT); tz37_field_count() and tz37_field_info() list them for a
 * kind with their roles. A field may be changed between reading and sending; every send
 * uses the values as they stand. The setters refuse a value that the host cannot be sent
 * (tz37_set_integer() lists the ranges; a number must be finite), so that no send later
 * leaves an entity out or puts it on another layer without a word; tz37_field_id() and
 * the column calls (tz37_get_integers(), ...) reach many entities without looking a name
 * up each time.
 *
 * @{
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** @cond DETAIL */
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(TZ37_CAPI_BUILD)
#define TZ37_API __declspec(dllexport)
#elif defined(TZ37_CAPI_STATIC)
#define TZ37_API
#else
#define TZ37_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(TZ37_CAPI_BUILD)
#define TZ37_API __attribute__((visibility("default")))
#else
#define TZ37_API
#endif
/** @endcond */

/**
 * The ABI number: the number in the shared library's name (libtz37.so.1) that changes only
 * when a function of this header is removed or changes its meaning or signature. Functions
 * may be added under the same number. tz37_version() gives the number of the library that
 * was actually loaded.
 */
#define TZ37_ABI_VERSION 1

/** @name Status codes
 * What a call returns: 0 for success, else the reason of the failure.
 * @{ */
#define TZ37_OK 0              /**< Success. */
#define TZ37_IO 1              /**< A file could not be found, read or written. */
#define TZ37_BAD_ARGUMENT 2    /**< A null pointer, a value out of range or not finite, text that is not UTF-8. */
#define TZ37_NO_SUCH_ENTITY 3  /**< An index outside 0..count - 1, or an entry that names no record. */
#define TZ37_NO_SUCH_FIELD 4   /**< A field name that the entity's kind does not have. */
#define TZ37_WRONG_KIND 5      /**< The field or entity is of another type or kind than the call needs. */
#define TZ37_ABORTED 6         /**< The abort check (tz37_set_abort()) interrupted a send; the output holds no entity. */
#define TZ37_NO_MEMORY 7       /**< Memory ran out; the model is still usable. */
#define TZ37_INTERNAL 8        /**< A failure inside the library that no argument explains; the model is still usable. */
#define TZ37_MISUSE 9          /**< A call out of order, such as a second tz37_replace_kept() on the same answer. */
#define TZ37_FORMAT 10         /**< The file is no exchange file, or is damaged (its text ends at a zero byte). */
/** @} */

/** @name Exit codes
 * The exit codes of a tool, as the C++ tool kit's zar::kit::Exit names them. The host does
 * not read them; they tell a script or a test what happened.
 * @{ */
#define TZ37_EXIT_DONE 0           /**< The answer was written, or nothing was to be changed. */
#define TZ37_EXIT_FILE_ERROR 1     /**< The exchange file is missing or unreadable, or the answer cannot be written. */
#define TZ37_EXIT_BAD_ARGUMENTS 2  /**< The command line makes no sense: nothing was read or written. */
#define TZ37_EXIT_ABORTED 3        /**< The send was interrupted: the answer holds no "hd" and no entity. */
#define TZ37_EXIT_REFUSED 4        /**< The tool refused: the exchange file stays as the host wrote it. */
/** @} */

/** @name Options of tz37_open()
 * @{ */
#define TZ37_OPEN_ANY 1  /**< Read any text file, exchange file or not, damaged or not, as tz37_read() does. */
/** @} */

/** @name Severities of a finding of tz37_check()
 * @{ */
#define TZ37_WARNING 1  /**< The host reads the line, but a tool probably did not mean it. */
#define TZ37_ERROR 2    /**< The host would misread the line or the ones after it. */
/** @} */

/** @name Field types
 * The value a field holds, as tz37_field_info() reports it.
 * @{ */
#define TZ37_NUMBER 1   /**< A double: tz37_get_number(), tz37_set_number(). */
#define TZ37_INTEGER 2  /**< An int32_t: tz37_get_integer(), tz37_set_integer(). */
#define TZ37_TEXT 3     /**< A text: tz37_get_text(), tz37_set_text(). */
/** @} */

/** @name Field roles
 * What a field holds, as far as the model defines it (the C++ zar::FieldRole); coordinates,
 * lengths and angles are the host's values, stored as read.
 * @{ */
#define TZ37_ROLE_ATTRIBUTE 0   /**< A field of an attribute block: `att.Col`, `lin.att.Lay`, ... */
#define TZ37_ROLE_X 2           /**< The x of a point of the drawing: tz37_move() moves it. */
#define TZ37_ROLE_Y 3           /**< The y of a point of the drawing: tz37_move() moves it. */
#define TZ37_ROLE_VECTOR_X 4    /**< The x of a direction (a text's `x2`), which is no point. */
#define TZ37_ROLE_VECTOR_Y 5    /**< The y of a direction (a text's `y2`). */
#define TZ37_ROLE_LENGTH 6      /**< A radius, an inner radius, a text's width, height or spacing. */
#define TZ37_ROLE_RATIO 7       /**< `he` of arcs and arc solids. */
#define TZ37_ROLE_SCALE 8       /**< A mark's scale `bai`. */
#define TZ37_ROLE_ANGLE 9       /**< A mark's angle `ang`. */
#define TZ37_ROLE_VALUE 10      /**< Another of the host's numbers, kept as read (`sa`, `ea`, ...). */
#define TZ37_ROLE_CODE 11       /**< An integer code: polyline number, keyword number, cc, kind, ... */
#define TZ37_ROLE_COLOUR 12     /**< A solid's packed colour `Color`. */
#define TZ37_ROLE_TEXT 13       /**< A text, a font name, a block name. */
/** @} */

/** One drawing and its queue of host commands; opaque. */
typedef struct tz37_model tz37_model;

/**
 * The attribute block of an entity, field for field as the C++ TZarEntAttr; given to
 * tz37_add() to add an entity with these attributes instead of the working ones.
 */
typedef struct tz37_attr {
  int32_t IPNo; /**< Indicated point given by a preceding "hhp"; 0 if none. */
  int32_t LGrp; /**< Layer group, 0..15. */
  int32_t Lay;  /**< Layer within the group, 0..15. */
  int32_t Col;  /**< Colour number 1..10 or 101..356 (line, point or text colour by kind; 10 on a solid: its `Color`). */
  int32_t Ltp;  /**< Line type number. */
  int32_t Wid;  /**< Line width, 0..30000. */
  int32_t Attr; /**< Attribute bits 1, 2, 4, 8, 16 ("z1" to "z5"): 0..31. */
} tz37_attr;

/**
 * Asked by tz37_send_if() once for every index entry, in order, before anything is sent.
 * @param user the pointer given to tz37_send_if().
 * @param i the index entry.
 * @return nonzero to send the entry, 0 to leave it out.
 */
typedef int (*tz37_keep_fn)(void* user, int32_t i);

/**
 * Asked by the sends of many entities (tz37_send_all(), tz37_send_kept(), tz37_send_if(),
 * tz37_replace_kept(), tz37_replace_kept_n()) before entity 0, 100, 200, ... (and, with
 * polylines sent whole, once before the polylines), once set with tz37_set_abort(). It must
 * not call into the same model.
 * @param user the pointer given to tz37_set_abort().
 * @return nonzero to interrupt the send (it then returns #TZ37_ABORTED), 0 to go on.
 */
typedef int (*tz37_abort_fn)(void* user);

/** What the last read of a model passed over, as tz37_get_read_info() reports it. */
typedef struct tz37_read_info {
  int32_t lines;    /**< Lines of text read, empty ones included. */
  int32_t skipped;  /**< Lines that are no record the library knows, passed over (empty lines aside). */
  int32_t header;   /**< Nonzero when the host's header records were present. */
  int32_t cut;      /**< Nonzero when the text ended at a zero byte before the end of the file. */
  int32_t exchange; /**< Nonzero when the file looks like an exchange file written by the host. */
} tz37_read_info;

/** What a send would leave out, by cause, as tz37_count_left_out() reports it. */
typedef struct tz37_left_out {
  int32_t blocks;            /**< Block insertions, which no send sends. */
  int32_t degenerate[16];    /**< Entities whose command refuses their geometry, by kind number (`[0]` and `[8]` stay 0). */
  int32_t degenerate_total;  /**< The sum of `degenerate`. */
  int32_t unnamed;           /**< Index entries that name no record. */
  int32_t total;             /**< Every entry left out. */
} tz37_left_out;

/* --- Library ------------------------------------------------------------------------- */

/**
 * The version of the loaded library.
 * @param abi when not null, receives the library's ABI number (#TZ37_ABI_VERSION of the
 *   header it was built with): a caller built against another ABI number should not use it.
 * @return the version as text, for example "1.4.0"; constant.
 */
TZ37_API const char* tz37_version(int* abi);

/**
 * The name of a status code, for example "TZ37_IO" for #TZ37_IO.
 * @return the name, constant; "TZ37_UNKNOWN" for a value that is no status.
 */
TZ37_API const char* tz37_status_name(int status);

/**
 * Reads a number as the library reads the numbers of the exchange file (tz37::ToFloat()):
 * leading spaces, a sign, digits with at most one full stop, an optional exponent. Text that
 * is no such number, or one beyond the range of a double, reads as 0: a tool that must tell
 * checks the text's form itself, as the example move does.
 * @param text the text, UTF-8.
 * @param value receives the number.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer or text that is not UTF-8.
 */
TZ37_API int tz37_read_number(const char* text, double* value);

/**
 * Parses a number strictly, as a tool reads one from its arguments (zar::kit::ParseNumber()):
 * a sign, digits with at most one full stop, an optional exponent, and nothing else, in any
 * locale. "", "1,5", "1e", "12abc", "nan", "inf", spaces and a value beyond the range of a
 * double are no numbers.
 * @param text the text, UTF-8.
 * @param value receives the number; left alone when the text is none.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer, text that is not UTF-8 or text
 *   that is no number.
 */
TZ37_API int tz37_parse_number(const char* text, double* value);

/**
 * Reads a tool's layer in the form "G-L" (zar::kit::ParseLayer()): the group, "-", the
 * layer, each one hexadecimal digit ("0-3", "2-A", "2-a").
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer or any other text (nothing is
 *   written then).
 */
TZ37_API int tz37_parse_layer(const char* text, int32_t* group, int32_t* layer);

/**
 * Tells the user `message` (zar::kit::Tell()): on standard error as "NAME: message", or in
 * a message box when no one would see standard error (a program started by the host on
 * Windows). Returns when the user has closed the box.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer or text that is not UTF-8.
 */
TZ37_API int tz37_tell(const char* message);

/**
 * The exchange file `ZAR_TEMP.TXT` in the folder of the running program
 * (zar::kit::ExchangeFilePath()), as UTF-8.
 * @return the path, constant after the first call; empty when the program's path is unknown.
 */
TZ37_API const char* tz37_exchange_path(void);

/* --- Model --------------------------------------------------------------------------- */

/**
 * Creates an empty model, as the C++ TJGdata() makes it.
 * @return the model, to be freed with tz37_model_free(); null when memory ran out.
 */
TZ37_API tz37_model* tz37_model_new(void);

/**
 * Frees a model and everything it holds, the strings it gave out included. A null model is
 * ignored.
 */
TZ37_API void tz37_model_free(tz37_model* m);

/**
 * The message of the last failed call on the model, in UTF-8, for example "cannot read
 * /tmp/a.zar: no such file". Empty after a call that returned #TZ37_OK; the calls that return
 * no status leave it as it was. Valid until the next call on the model.
 * @return the message; for a null model, a constant message saying so.
 */
TZ37_API const char* tz37_last_error(const tz37_model* m);

/**
 * Reads an exchange file into the model, which is emptied first.
 *
 * The file is read as the C++ TJGdata::OpenTempFile() reads it: UTF-8 with a byte-order mark,
 * UTF-16 with one, otherwise the system's ANSI code page; a line that matches no record is
 * passed over. Call tz37_init() before the first command.
 * @param m the model.
 * @param path the file's path, UTF-8.
 * @return #TZ37_OK; #TZ37_IO when the file does not exist, cannot be read, or failed part way
 *   (the model then keeps the records read so far, as OpenTempFile()); #TZ37_BAD_ARGUMENT for
 *   a null or invalid UTF-8 path (the model is then left as it was); #TZ37_NO_MEMORY.
 */
TZ37_API int tz37_read(tz37_model* m, const char* path);

/**
 * Opens an exchange file as a tool does: reads it as tz37_read(), then refuses a file that
 * does not look like one the host wrote, or whose text ends at a zero byte before the end
 * (a damaged file: answering it would delete the rest of the selection).
 * @param m the model.
 * @param path the file's path, UTF-8.
 * @param options 0, or #TZ37_OPEN_ANY to read any text file as tz37_read() does.
 * @return as tz37_read(); #TZ37_FORMAT for a file refused, with a message that names the
 *   file and says why (the model is then emptied; tz37_get_read_info() still tells what
 *   the read found, and the file stays as it is); #TZ37_BAD_ARGUMENT also for an option
 *   other than #TZ37_OPEN_ANY.
 */
TZ37_API int tz37_open(tz37_model* m, const char* path, int options);

/**
 * What the last tz37_read(), tz37_open() (a refused one included) or tz37_read_memory()
 * passed over; all zero, and `exchange` set, before the first read or after one of a
 * missing file.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer.
 */
TZ37_API int tz37_get_read_info(const tz37_model* m, tz37_read_info* info);

/**
 * Sets the check that interrupts the sends of many entities (see ::tz37_abort_fn). A new
 * model has none: its sends are never interrupted, whatever the keyboard does (the C
 * interface never reads the Escape key). The check stays set when the model reads a file.
 * @param m the model.
 * @param abort the check, or null for none.
 * @param user passed to `abort` unchanged.
 * @return #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model.
 */
TZ37_API int tz37_set_abort(tz37_model* m, tz37_abort_fn abort, void* user);

/**
 * Reads an exchange file's bytes from memory into the model, which is emptied first, as
 * tz37_read() reads a file with these bytes (the bytes go through a temporary file of the
 * system's temporary folder, removed before the call returns).
 * @param m the model.
 * @param data the bytes; may be null when `size` is 0.
 * @param size their number.
 * @return as tz37_read(); #TZ37_IO also when the temporary file cannot be written.
 */
TZ37_API int tz37_read_memory(tz37_model* m, const void* data, size_t size);

/**
 * Gets a flag of the model: "MojiCode" (the file was read as UTF-8, and tz37_save() writes
 * UTF-8), "WidF" (line widths are sent), "Zusun" (the file held "bz", which the sends of
 * all and of a kept subset send first).
 * @return #TZ37_OK; #TZ37_NO_SUCH_FIELD for another name; #TZ37_BAD_ARGUMENT for a null
 *   pointer.
 */
TZ37_API int tz37_get_flag(tz37_model* m, const char* name, int* value);

/**
 * Sets a flag of tz37_get_flag(): a model built in code sets "MojiCode" to keep every
 * character when saved, and "WidF" to send widths.
 * @param m the model.
 * @param name the flag's name.
 * @param value 0 clears it, any other value sets it.
 * @return as tz37_get_flag().
 */
TZ37_API int tz37_set_flag(tz37_model* m, const char* name, int value);

/* --- Entities ------------------------------------------------------------------------ */

/** The number of entries of the entity index (`EntN`); 0 for a null model. */
TZ37_API int32_t tz37_entity_count(const tz37_model* m);

/**
 * The kind of index entry `i`.
 * @return 1..15 (see tz37_kind_name()); 0 when `i` lies outside 0..count - 1, the entry
 *   names no record, or the model is null.
 */
TZ37_API int tz37_entity_kind(const tz37_model* m, int32_t i);

/**
 * The position of index entry `i` in the list of its kind (`EntNo[i].no`): the texts of a
 * model are positions 0, 1, ... of kind 4.
 * @return the position; -1 when tz37_entity_kind() would give 0.
 */
TZ37_API int32_t tz37_entity_position(const tz37_model* m, int32_t i);

/**
 * The name of a kind, as the C++ enumerator zar::EntKind names it: "Line" for 1, ...,
 * "SolidG" for 15.
 * @return the name, constant; null for a number outside 1..15.
 */
TZ37_API const char* tz37_kind_name(int kind);

/**
 * The number of a kind's name, the inverse of tz37_kind_name().
 * @return 1..15; 0 for a null pointer or a name that is no kind's (the comparison is exact).
 */
TZ37_API int tz37_kind_number(const char* name);

/**
 * The number of records of a kind (`EntLineN`, `EntCircN`, ...).
 * @return the count; 0 for a number outside 1..15 or a null model.
 */
TZ37_API int32_t tz37_kind_count(const tz37_model* m, int kind);

/** The number of block insertions (`EntBlkN`), which no send can send back; 0 for a null model. */
TZ37_API int32_t tz37_block_count(const tz37_model* m);

/**
 * Whether index entry `i` would be sent by tz37_send_all(): it names a record, is no block
 * insertion, its entity command accepts its geometry as it stands and its numbers are
 * finite (the C++ zar::CountRecolour() rule).
 * @return 1 or 0; 0 also for an entry that names no record and for a null model.
 */
TZ37_API int tz37_entity_sendable(const tz37_model* m, int32_t i);

/**
 * The number of index entries that tz37_send_all() would leave out: block insertions,
 * entities whose command refuses them, and entries that name no record.
 * @return the number; 0 for a null model.
 */
TZ37_API int32_t tz37_unsendable_count(const tz37_model* m);

/**
 * Counts what a send of the entries whose flag is nonzero would leave out, by cause
 * (zar::kit::CountLeftOut()).
 * @param m the model.
 * @param flags tz37_entity_count() bytes, or null for every entry.
 * @param count the number of bytes of `flags` (ignored when `flags` is null).
 * @param out receives the counts.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null model or `out`, or a `count` that is not
 *   the entity count.
 */
TZ37_API int tz37_count_left_out(const tz37_model* m, const unsigned char* flags, size_t count,
                                 tz37_left_out* out);

/* --- Fields -------------------------------------------------------------------------- */

/**
 * The number of fields of a kind, the attribute blocks and a dimension's parts counted
 * field by field (a line has 12: the seven of `att`, `CrvNo`, `x1`, `y1`, `x2`, `y2`).
 * @return the number; 0 for a number outside 1..15.
 */
TZ37_API int tz37_field_count(int kind);

/**
 * Field `index` of a kind, in declaration order.
 * @param kind 1..15.
 * @param index 0..tz37_field_count() - 1.
 * @param name when not null, receives the field's name ("att.Col", "lin.x1"); constant.
 * @param type when not null, receives #TZ37_NUMBER, #TZ37_INTEGER or #TZ37_TEXT.
 * @param role when not null, receives a `TZ37_ROLE_...` value.
 * @return #TZ37_OK; #TZ37_WRONG_KIND for a kind outside 1..15; #TZ37_NO_SUCH_FIELD for an
 *   index out of range. Nothing is written on failure.
 */
TZ37_API int tz37_field_info(int kind, int index, const char** name, int* type, int* role);

/**
 * Gets a number field of index entry `i`.
 * @return #TZ37_OK; #TZ37_NO_SUCH_ENTITY, #TZ37_NO_SUCH_FIELD, #TZ37_WRONG_KIND when the
 *   field is an integer or a text; #TZ37_BAD_ARGUMENT for a null pointer. `*value` is
 *   written only on success.
 */
TZ37_API int tz37_get_number(tz37_model* m, int32_t i, const char* field, double* value);

/**
 * Sets a number field of index entry `i`, stored as given when it is finite.
 * @return as tz37_get_number(); #TZ37_BAD_ARGUMENT for NaN or an infinity (the field then
 *   stays, and the message names the entity, the field and the value).
 */
TZ37_API int tz37_set_number(tz37_model* m, int32_t i, const char* field, double value);

/** Gets an integer field of index entry `i`. @return as tz37_get_number(). */
TZ37_API int tz37_get_integer(tz37_model* m, int32_t i, const char* field, int32_t* value);

/**
 * Sets an integer field of index entry `i`, stored as given when it lies in the field's
 * range: a layer group and a layer (`att.LGrp`, `att.Lay`, also in `lin.att` and `txt.att`)
 * 0..15; a colour `att.Col` 1..10 or 101..356; a width `att.Wid` 0..30000; attribute bits
 * `att.Attr` 0..31; a text's keyword number `no` 0..9, cc value `cc` 0..8 and text kind `cn`
 * 0..10; a mark's code `cod` -7..11; a solid's packed colour `Color` 0..16777215; an arc
 * solid's code `fl` 0, 5, 100 or -1 (kind 12), 0 or 100 (kind 13). Every other integer field
 * (`att.IPNo`, `att.Ltp`, `CrvNo`) takes any value.
 * @return as tz37_get_number(); #TZ37_BAD_ARGUMENT for a value out of range (the field then
 *   stays, and the message names the entity, the field and the value).
 */
TZ37_API int tz37_set_integer(tz37_model* m, int32_t i, const char* field, int32_t value);

/**
 * Gets a text field of index entry `i` (`st`, `fo`, `nam`, `txt.st`, ...) as UTF-8.
 * @param m the model.
 * @param i the index entry.
 * @param field the field's name.
 * @param value receives the text, valid until the next call on the model.
 * @return as tz37_get_number().
 */
TZ37_API int tz37_get_text(tz37_model* m, int32_t i, const char* field, const char** value);

/**
 * Sets a text field of index entry `i` from UTF-8, stored as given.
 * @return as tz37_get_number(); #TZ37_BAD_ARGUMENT also for text that is not UTF-8 (the
 *   field then stays).
 */
TZ37_API int tz37_set_text(tz37_model* m, int32_t i, const char* field, const char* value);

/**
 * The id of a kind's field, to read and write it without looking its name up each time
 * (the `..._id` functions).
 * @return an id, positive and the same for every model of this library; -1 for a kind
 *   outside 1..15, a null name or a name that the kind lacks.
 */
TZ37_API int32_t tz37_field_id(int kind, const char* name);

/**
 * As tz37_get_number(), the field given by its id.
 * @return as tz37_get_number(); #TZ37_WRONG_KIND also when the entry is of another kind than
 *   the id's; #TZ37_NO_SUCH_FIELD for an id that is none.
 */
TZ37_API int tz37_get_number_id(tz37_model* m, int32_t i, int32_t id, double* value);
/** As tz37_set_number(), the field given by its id. @return as tz37_get_number_id(). */
TZ37_API int tz37_set_number_id(tz37_model* m, int32_t i, int32_t id, double value);
/** As tz37_get_integer(), the field given by its id. @return as tz37_get_number_id(). */
TZ37_API int tz37_get_integer_id(tz37_model* m, int32_t i, int32_t id, int32_t* value);
/** As tz37_set_integer(), the field given by its id. @return as tz37_get_number_id(). */
TZ37_API int tz37_set_integer_id(tz37_model* m, int32_t i, int32_t id, int32_t value);
/** As tz37_get_text(), the field given by its id. @return as tz37_get_number_id(). */
TZ37_API int tz37_get_text_id(tz37_model* m, int32_t i, int32_t id, const char** value);
/** As tz37_set_text(), the field given by its id. @return as tz37_get_number_id(). */
TZ37_API int tz37_set_text_id(tz37_model* m, int32_t i, int32_t id, const char* value);

/**
 * Reads a number field of every index entry at once: the column of `field`.
 * @param m the model.
 * @param field the field's name ("att.Col", "x1", ...).
 * @param values tz37_entity_count() doubles; entry i receives the field of index entry i,
 *   or 0 when its kind lacks the field or it names no record. May be null when `count` is 0.
 * @param has null, or tz37_entity_count() bytes: 1 where entry i has the field, else 0.
 * @param count the number of entries of `values` (and `has`); it must equal the entity count.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer or a wrong `count`;
 *   #TZ37_WRONG_KIND when the field is no number in a kind that has it; #TZ37_NO_SUCH_FIELD
 *   when no kind has a field of that name. Nothing is written on failure.
 */
TZ37_API int tz37_get_numbers(tz37_model* m, const char* field, double* values,
                              unsigned char* has, size_t count);
/**
 * Writes a number field of the index entries whose flag is nonzero, all or nothing: each
 * value is checked as tz37_set_number() checks it before any is stored.
 * @param m the model.
 * @param field the field's name.
 * @param values tz37_entity_count() values; those of the entries left out are not read.
 * @param which null for every entry, else tz37_entity_count() bytes.
 * @param count the number of entries of `values` (and `which`); it must equal the entity count.
 * @return as tz37_get_numbers(); #TZ37_NO_SUCH_FIELD when a chosen entry lacks the field;
 *   #TZ37_NO_SUCH_ENTITY when a chosen entry names no record; #TZ37_BAD_ARGUMENT for a
 *   value refused (the message names the first such entry); nothing is changed on failure.
 */
TZ37_API int tz37_set_numbers(tz37_model* m, const char* field, const double* values,
                              const unsigned char* which, size_t count);
/** As tz37_get_numbers(), for an integer field. */
TZ37_API int tz37_get_integers(tz37_model* m, const char* field, int32_t* values,
                               unsigned char* has, size_t count);
/** As tz37_set_numbers(), for an integer field, each value checked as tz37_set_integer()
 * checks it. */
TZ37_API int tz37_set_integers(tz37_model* m, const char* field, const int32_t* values,
                               const unsigned char* which, size_t count);

/**
 * Moves every stored entity by (`dx`, `dy`), block insertions included, as the C++
 * zar::MoveEntities(): each field of role #TZ37_ROLE_X or #TZ37_ROLE_Y becomes x + dx or
 * y + dy; directions, lengths and the other values stay.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT when `dx` or `dy` is not finite, or when the move
 *   would make a finite coordinate infinite (every record is checked before any moves; the
 *   message names the field); nothing moves then.
 */
TZ37_API int tz37_move(tz37_model* m, double dx, double dy);

/* --- Command stream ------------------------------------------------------------------ */

/**
 * Puts the command writer into its state before the first command (TJGdata::S_Init()):
 * the first attribute command of each kind is then sent whatever its value. Call it once
 * after reading or building and before the first command; the output is not changed.
 * @return #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model.
 */
TZ37_API int tz37_init(tz37_model* m);

/**
 * Appends one raw command line to the output, unchanged (TJGdata::SendMem()), for example
 * "hd" before a send that replaces the selection.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer, text that is not UTF-8, or a line
 *   that holds CR or LF (the host reads one command per line); nothing is then sent.
 */
TZ37_API int tz37_send_line(tz37_model* m, const char* line);

/**
 * Sends the comment "h#" followed by `text`, code units below U+0020 dropped
 * (TJGdata::S_Comment()).
 * @return as tz37_send_line(), line breaks aside: they are dropped.
 */
TZ37_API int tz37_comment(tz37_model* m, const char* text);

/**
 * Throws the queued output away (TJGdata::StopZarGaibu()); a tz37_save() that follows
 * writes "hq" unless more is sent.
 * @return #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model.
 */
TZ37_API int tz37_clear_output(tz37_model* m);

/** The number of queued output lines (`t_MemN`); while the output is streamed
 * (tz37_stream_to()), the number of lines the file holds so far; 0 for a null model. */
TZ37_API int32_t tz37_output_count(const tz37_model* m);

/**
 * Output line `i` (0-based), as UTF-8, without a line break.
 * @return the line, valid until the next call on the model; null when `i` is out of range,
 *   the model is null, or the output is streamed (tz37_stream_to()), whose lines are in the
 *   file only.
 */
TZ37_API const char* tz37_output_line(tz37_model* m, int32_t i);

/**
 * Writes the output over the file `path` atomically, as TJGdata::SaveTempFile(): each line
 * followed by CR LF ("hq" alone when nothing was sent), in UTF-8 after a byte-order mark when
 * the flag "MojiCode" is set, otherwise in the system's ANSI code page; through a temporary
 * file that replaces `path` only once complete, retried for about 2 s while another program
 * holds `path` open. The output stays queued. Only a regular file that the caller may write
 * is replaced: a folder, a device, a FIFO, a socket, a symbolic link (a link is not followed,
 * so its target is not written either) or a read-only file under `path` is refused and left
 * as it was, whoever runs the save (root included).
 * @return #TZ37_OK; #TZ37_IO when the file could not be written. After a failure a regular
 *   file named `path` that the save could have replaced is deleted where possible, so the
 *   host finds no stale records; anything else under `path` is left as it was. The message
 *   (tz37_last_error()) says what became of it: "removed", "left as it was", or what was
 *   found there instead. #TZ37_BAD_ARGUMENT for a null or invalid UTF-8 path.
 */
TZ37_API int tz37_save(tz37_model* m, const char* path);

/**
 * Sends the output straight to the file `path` from now on (TJGdata::StreamTempFile()): the
 * lines queued so far and every line sent after are encoded into a temporary file beside
 * `path` as they are sent and kept nowhere else, so a large answer takes little memory.
 * tz37_save() with the same file then puts it in place with the same guarantees; the same
 * file named another way counts ("./a.zar", an absolute name, a name through a linked folder,
 * on Windows another letter case). For another file tz37_save() fails as any failed save does
 * (the streamed output is dropped, and a regular file of that name is deleted where the save
 * could have replaced it); after it the output is queued again.
 * Call it before the sends, once the flag "MojiCode" is as it will be saved: it fixes the
 * encoding. tz37_clear_output() empties the file; freeing the model, or reading again,
 * before tz37_save() leaves `path` as it was and no temporary file behind.
 * @return #TZ37_OK; #TZ37_IO when the temporary file cannot be made (a missing folder, no
 *   right to write there) or `path` is something that tz37_save() refuses (a folder, a
 *   device, a FIFO, a symbolic link, a read-only file), or the output is already streamed
 *   (the output then stays as it was, and tz37_save() writes it as usual; nothing under
 *   `path` is touched); #TZ37_BAD_ARGUMENT for a null model or a null or invalid UTF-8 path.
 */
TZ37_API int tz37_stream_to(tz37_model* m, const char* path);

/* --- Sends of the stored entities ---------------------------------------------------- */

/**
 * Sends every stored entity but block insertions, in index order, as TJGdata::S_EntAll()
 * (`whole` 0) or TJGdata::S_EntAllp() (`whole` nonzero: polyline segments last, each
 * polyline between "pl" and "#"): "bz" first when due, never "hd", and the closing layer
 * group and layer.
 * @param m the model.
 * @param over null for no override, else 8 values: the a1..a8 of S_EntAll() (layer group,
 *   layer, colour, line type, width, text colour, cc value, solid colour; -1 keeps each
 *   entity's own for a3..a7, a value outside 0..15 for a1, a2).
 * @param whole nonzero to send polylines whole.
 * @return #TZ37_OK; #TZ37_ABORTED when the abort check (tz37_set_abort()) interrupted it:
 *   the whole output was thrown away and holds only the closing layer group and layer.
 */
TZ37_API int tz37_send_all(tz37_model* m, const int32_t* over, int whole);

/**
 * Sends index entry `i` as the sends of all send it among the others (TJGdata::S_EntOne(),
 * or with `whole` nonzero TJGdata::S_EntOnep(), which sends the whole polyline of a
 * polyline segment); no "bz", no closing layer, and the abort check is not asked.
 * @param m the model.
 * @param i the index entry.
 * @param over as in tz37_send_all().
 * @param whole nonzero to send a polyline segment's whole polyline.
 * @return #TZ37_OK (also when the entity's command refuses its geometry: its attribute
 *   lines go out, no entity line); #TZ37_NO_SUCH_ENTITY; #TZ37_WRONG_KIND for a block
 *   insertion, which is not sent.
 */
TZ37_API int tz37_send_one(tz37_model* m, int32_t i, const int32_t* over, int whole);

/**
 * Sends the index entries whose flag is nonzero, exactly as tz37_send_all() sends an index
 * that holds only those (TJGdata::S_EntIf(), with `whole` TJGdata::S_EntIfp()).
 * @param m the model.
 * @param flags one byte per index entry, tz37_entity_count() of them: 0 leaves the entry
 *   out, any other value keeps it.
 * @param count the number of bytes of `flags`; it must equal tz37_entity_count().
 * @param over as in tz37_send_all().
 * @param whole nonzero to send the kept lines of each polyline as one polyline.
 * @return #TZ37_OK; #TZ37_ABORTED as in tz37_send_all(); #TZ37_BAD_ARGUMENT when `flags` is
 *   null with entities or `count` is not the entity count (nothing is sent).
 */
TZ37_API int tz37_send_kept(tz37_model* m, const unsigned char* flags, size_t count,
                            const int32_t* over, int whole);

/**
 * As tz37_send_kept(), with the entries chosen by a callback.
 * @param m the model.
 * @param keep asked once per index entry, in order, before anything is sent; it must not
 *   call into the same model.
 * @param user passed to `keep` unchanged.
 * @param over as in tz37_send_all().
 * @param whole as in tz37_send_kept().
 * @return as tz37_send_kept(); #TZ37_BAD_ARGUMENT for a null `keep`.
 */
TZ37_API int tz37_send_if(tz37_model* m, tz37_keep_fn keep, void* user, const int32_t* over,
                          int whole);

/**
 * Replaces the host's selection with the kept entities: tz37_init(), then "hd", then the
 * entries whose flag is nonzero exactly as the C++ `S_EntIfp(keep, -1, -1, -1, -1, -1, -1,
 * -1, 0)` sends them (no override, polylines whole). Save with tz37_save() afterwards.
 * Block insertions are never sent: a tool that must not lose them checks tz37_block_count()
 * first.
 * An answer holds one replacement: a second call, of this function or of
 * tz37_replace_kept_n(), before tz37_clear_output() or a new read is refused with
 * #TZ37_MISUSE and sends nothing (an interrupted replacement does not count).
 * @param m the model.
 * @param flags tz37_entity_count() bytes, 1 to keep an entry, 0 to leave it out (any nonzero
 *   value keeps); exactly that many are read, so a caller that may have added entities since
 *   it made them uses tz37_replace_kept_n(). May be null when the model has no entity.
 * @return #TZ37_OK; #TZ37_ABORTED when the abort check interrupted the send (the output then
 *   holds no "hd" and no entity, only the closing layer group and layer); #TZ37_BAD_ARGUMENT
 *   for a null model or null flags with entities; #TZ37_MISUSE.
 */
TZ37_API int tz37_replace_kept(tz37_model* m, const unsigned char* flags);

/**
 * As tz37_replace_kept(), reading exactly `count` flags, which must be the entity count.
 * An answer holds one replacement: a second call before tz37_clear_output() (or a new read)
 * is refused with #TZ37_MISUSE and sends nothing.
 * @return as tz37_replace_kept(); #TZ37_BAD_ARGUMENT also for a `count` that is not the
 *   entity count (nothing is sent); #TZ37_MISUSE.
 */
TZ37_API int tz37_replace_kept_n(tz37_model* m, const unsigned char* flags, size_t count);

/* --- The answer read back, checked and drawn ----------------------------------------- */

/**
 * Reads an answer, a file of host commands as the sends write them, into the model, which
 * is emptied first: every entity command becomes a record with the attributes in force, so
 * that sending the model again gives the same commands.
 * @param m the model.
 * @param path the answer's path, UTF-8.
 * @return #TZ37_OK; #TZ37_IO, #TZ37_BAD_ARGUMENT, #TZ37_NO_MEMORY as tz37_read().
 */
TZ37_API int tz37_read_answer(tz37_model* m, const char* path);

/**
 * Checks a file line by line, an answer against the command syntax or an exchange file as
 * the host writes it, and keeps the findings in the model for tz37_finding().
 * @param m the model, whose entities stay as they are.
 * @param path the file's path, UTF-8.
 * @param count receives the number of findings.
 * @return #TZ37_OK (findings or none); #TZ37_IO when the file cannot be read;
 *   #TZ37_BAD_ARGUMENT for a null pointer.
 */
TZ37_API int tz37_check(tz37_model* m, const char* path, int32_t* count);

/**
 * Finding `k` of the last tz37_check() on the model, in line order.
 * @param m the model.
 * @param k 0..count - 1.
 * @param line when not null, receives the line's number, counted from 1 (0 for the file as
 *   a whole).
 * @param severity when not null, receives #TZ37_ERROR or #TZ37_WARNING.
 * @param text when not null, receives the line as it stands, UTF-8.
 * @param message when not null, receives what is wrong and what the host will do, UTF-8.
 * @return #TZ37_OK; #TZ37_NO_SUCH_ENTITY for `k` out of range. The strings are valid until
 *   the next call on the model.
 */
TZ37_API int tz37_finding(tz37_model* m, int32_t k, int32_t* line, int* severity,
                          const char** text, const char** message);

/**
 * Draws the model's entities as an SVG document (UTF-8), the host's y axis up.
 * @param m the model.
 * @param svg receives the document, valid until the next call on the model.
 * @return #TZ37_OK; #TZ37_BAD_ARGUMENT for a null pointer; #TZ37_NO_MEMORY.
 */
TZ37_API int tz37_to_svg(tz37_model* m, const char** svg);

/* --- Attribute commands -------------------------------------------------------------- */

/**
 * @name Attribute commands
 * Each sends one attribute command as the C++ method of the same name does
 * (tz37_s_lgrp() is TJGdata::S_LGrp(), ...), when it differs from the one last sent. A
 * `mode` is 1 for a selection index, any other value for a host number. Each returns
 * #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model (and for a font that is not UTF-8).
 * @{
 */
TZ37_API int tz37_s_lgrp(tz37_model* m, int32_t lgrp);                 /**< "lg": TJGdata::S_LGrp(). */
TZ37_API int tz37_s_lay(tz37_model* m, int32_t lay);                   /**< "ly": TJGdata::S_Lay(). */
TZ37_API int tz37_s_col(tz37_model* m, int32_t col, int32_t mode);     /**< "lc": TJGdata::S_Col(). */
TZ37_API int tz37_s_ltp(tz37_model* m, int32_t ltp, int32_t mode);     /**< "lt": TJGdata::S_Ltp(). */
TZ37_API int tz37_s_wid(tz37_model* m, int32_t wid);                   /**< "lw": TJGdata::S_Wid(). */
/** "cn": TJGdata::S_Mjs(), text kind, free size and colour. */
TZ37_API int tz37_s_mjs(tz37_model* m, int32_t mjs, double mw, double mh, double md, int32_t col,
                        int32_t mode);
TZ37_API int tz37_s_mbs(tz37_model* m, int32_t mbs);                   /**< "cc": TJGdata::S_Mbs(). */
TZ37_API int tz37_s_font(tz37_model* m, const char* font);             /**< Font: TJGdata::S_Font(). */
TZ37_API int tz37_s_pcol(tz37_model* m, int32_t col, int32_t mode);    /**< "pn": TJGdata::S_PCol(). */
TZ37_API int tz37_s_scol(tz37_model* m, int32_t rgb);                  /**< "lc10": TJGdata::S_SCol(). */
TZ37_API int tz37_s_attr(tz37_model* m, int32_t bits);                 /**< "z1".."z5": TJGdata::S_Attr(). */
/** @} */

/* --- Builder ------------------------------------------------------------------------- */

/**
 * @name Builder settings
 * The working attributes that entities added afterwards with a null `att` take, as the
 * C++ builder method of the same name sets them (tz37_a_lgrp() is TJGdata::A_LGrp(), ...).
 * Each returns #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model, a font that is not UTF-8,
 * or a value out of range, which the C++ method would store unchecked or replace by its
 * fall-back (the setting then stays, and the message names the value): a layer group or
 * layer outside 0..15; a colour (of tz37_a_col(), tz37_a_pcol(), tz37_a_mjs()) outside
 * 0..265 with `mode` 1 (a selection index, 0 the current colour), else outside 1..10 and
 * 101..356; a width outside -1..30000 (-1 the current width); a text kind outside 0..10 or
 * a text size that is not finite; a cc value outside 0..8; a solid colour outside
 * 0..16777215; attribute bits outside 0..31. The line type takes any value.
 * @{
 */
TZ37_API int tz37_a_lgrp(tz37_model* m, int32_t lgrp);                 /**< TJGdata::A_LGrp(). */
TZ37_API int tz37_a_lay(tz37_model* m, int32_t lay);                   /**< TJGdata::A_Lay(). */
TZ37_API int tz37_a_col(tz37_model* m, int32_t col, int32_t mode);     /**< TJGdata::A_Col(). */
TZ37_API int tz37_a_ltp(tz37_model* m, int32_t ltp, int32_t mode);     /**< TJGdata::A_Ltp(). */
TZ37_API int tz37_a_wid(tz37_model* m, int32_t wid);                   /**< TJGdata::A_Wid(). */
/** TJGdata::A_Mjs(): text kind, free size and text colour. */
TZ37_API int tz37_a_mjs(tz37_model* m, int32_t mjs, double mw, double mh, double md, int32_t col,
                        int32_t mode);
TZ37_API int tz37_a_mbs(tz37_model* m, int32_t mbs);                   /**< TJGdata::A_Mbs(). */
TZ37_API int tz37_a_font(tz37_model* m, const char* font);             /**< TJGdata::A_Font(). */
TZ37_API int tz37_a_pcol(tz37_model* m, int32_t col, int32_t mode);    /**< TJGdata::A_PCol(). */
TZ37_API int tz37_a_scol(tz37_model* m, int32_t rgb);                  /**< TJGdata::A_SCol(). */
TZ37_API int tz37_a_attr(tz37_model* m, int32_t bits);                 /**< TJGdata::A_Attr(). */
/** @} */

/**
 * The number of values that tz37_add() takes for a kind: the values of its entity command
 * in their order, its text aside (Line 4: x1 y1 x2 y2; Circle 3: cx cy cr; Arc 7: cx cy cr sa
 * ea he ka; Text 5: no x1 y1 x2 y2; Point 2: px py; Mark 5: px py bai ang cod; Dim 8: lin.x1
 * lin.y1 lin.x2 lin.y2 txt.x1 txt.y1 txt.x2 txt.y2; Solid2 4; Solid3 6; Solid4 8; SolidC and
 * SolidE 8: cx cy cr he ka sa da fl; SolidO and SolidG 8: cx cy cr he ka sa da ri).
 * @return the number; -1 for a block insertion (8), which cannot be built, and for a number
 *   outside 1..15.
 */
TZ37_API int tz37_add_value_count(int kind);

/**
 * Adds an entity of a kind from its values, as the C++ builder's adder of that kind does
 * (A_Line(), A_Circle(), ..., A_SolidG()), with its rules: a degenerate entity is not added,
 * a four-point solid may become a three-point one.
 * @param m the model.
 * @param kind 1..15 but 8.
 * @param values tz37_add_value_count() values; the integer ones (a text's `no`, a mark's
 *   `cod`, an arc solid's `fl`) must be whole numbers within int32_t.
 * @param count the number of values.
 * @param text the text of a text or dimension (UTF-8); ignored for other kinds, where it may
 *   be null; null means "" for a text or dimension.
 * @param att null to take the working attributes, else the attributes of the new record (the
 *   builder's overloads with a TZarEntAttr).
 * @param index when not null, receives the new entry's index, or -1 when nothing was added.
 * @return #TZ37_OK (also when the builder refused the entity); #TZ37_WRONG_KIND for kind 8
 *   or a number outside 1..15; #TZ37_BAD_ARGUMENT for a wrong `count`, a null `values` with
 *   values due, an integer value that is not one, text that is not UTF-8, or an `att` with
 *   a field outside the range that tz37_set_integer() takes (nothing is added then).
 */
TZ37_API int tz37_add(tz37_model* m, int kind, const double* values, size_t count,
                      const char* text, const tz37_attr* att, int32_t* index);

/**
 * Starts a polyline (TJGdata::A_PLineStart()): lines added from now on, up to
 * tz37_pline_end(), share one new polyline number.
 * @param m the model.
 * @param number when not null, receives the new polyline number.
 * @return #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model.
 */
TZ37_API int tz37_pline_start(tz37_model* m, int32_t* number);

/**
 * Ends the polyline that tz37_pline_start() started (TJGdata::A_PLineEnd()).
 * @return #TZ37_OK, or #TZ37_BAD_ARGUMENT for a null model.
 */
TZ37_API int tz37_pline_end(tz37_model* m);

#ifdef __cplusplus
}
#endif

/** @} */

#endif
