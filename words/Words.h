// Every sentence the user reads, in every front-end: the windows' captions,
// hints and box texts, the About text, the refusals, the start-up box, the
// screen-reader names and the tool's messages. Written once here, in UTF-8;
// each front-end converts them at one point (Qt: QString::fromUtf8; Win32:
// sigilano::Utf8ToWide; the tool writes them as they are).
//
// The rules that turn data into words live here too: the error box's period,
// the program's title, the refusal of a character the 8-bit set lacks.
//
// The format's own error messages ("Stream read error", "Cannot open file
// ...") are raised by errors/, files/ and format/ in the words every copy of the program uses,
// and are shown as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sigilano {
class EEncodingError;
class ENotRegularFile;
} // namespace sigilano

namespace words {

// The source is UTF-8, and so are the strings the compiler makes of it.
static_assert(std::string_view("ó").size() == 2, "compile with a UTF-8 execution character set");

// ---- The main window -------------------------------------------------------

inline constexpr std::string_view kMainWindowTitle =
    "Sigilano                       Encriptación de Texto Segura - [Estandard AES - 256] "
    "Criptografía Simétrica";
// The title strip's text and the status strip's credits.
inline constexpr std::string_view kTitleText =
    "Sigilano v1.0  -  Encriptación de Texto Seguro - [Estandard AES - 256] Criptografía Simétrica";
inline constexpr std::string_view kCreditsText =
    "Diseño y programación: equipo de desarrollo de Sigilano - Diciembre de 2026"
    "                    "
    "Programa gratuito, de libre distribución";

inline constexpr std::string_view kPasswordGroup = " Password - Cifrado/Descifrado ";
inline constexpr std::string_view kPasswordHint =
    "El password de Cifrado/Descifrado debera ser siempre el mismo";
inline constexpr std::string_view kMemoHint =
    "Escribe cualquier mensaje en esta área y oprime el botón de cifrado/descifrado para realizar "
    "la acción seleccionada";

// The five buttons, top to bottom; "&" marks the access key.
inline constexpr std::string_view kEncryptCaption = "&Encriptar Mensaje";
inline constexpr std::string_view kDecryptCaption = "&DesEncriptar Mensaje";
inline constexpr std::string_view kOpenCaption = "&Abrir Archivo Encriptado";
inline constexpr std::string_view kSaveCaption = "&Guardar Archivo Encriptado";
inline constexpr std::string_view kAboutCaption = "&Información del Programa";

// The file dialogs' one filter: what it is called and what it matches.
inline constexpr std::string_view kFileFilterName = "Archivo de Texto";
inline constexpr std::string_view kFileFilterPattern = "*.txt";
inline constexpr std::string_view kDefaultExtension = "txt";
// The filter as Qt shows it: "Archivo de Texto (*.txt)".
std::string FileFilter();
// The type the file dialogs' details give a folder, and a FIFO, a device
// or a socket.
inline constexpr std::string_view kFolderType = "Carpeta";
inline constexpr std::string_view kOtherFileType = "Archivo especial";

// The web page's sign that a step is running, which a touch screen shows
// too (it has no busy cursor).
inline constexpr std::string_view kBusyText = "Procesando…";

// The page's buttons on a phone, under the memo: after an encrypt, the
// armour handed to another app (the system's share sheet) or copied; after
// a decrypt or a load, the step undone, as Ctrl+Z does on a keyboard.
inline constexpr std::string_view kShareCaption = "Compartir";
inline constexpr std::string_view kCopyCaption = "Copiar";
inline constexpr std::string_view kUndoCaption = "Deshacer";

// ---- Screen-reader names -------------------------------------------------

inline constexpr std::string_view kCloseName = "Cerrar";
inline constexpr std::string_view kMinimiseName = "Minimizar";
inline constexpr std::string_view kMemoName = "Mensaje";
inline constexpr std::string_view kPasswordName = "Password";
inline constexpr std::string_view kDecorativePicture = "Imagen decorativa";
inline constexpr std::string_view kAboutTextName = "Acerca del programa";
inline constexpr std::string_view kSampleName = "Mensaje encriptado de ejemplo";

// ---- The About window ----------------------------------------------------

inline constexpr std::string_view kAboutWindowTitle = "Acerca del programa";
inline constexpr std::string_view kAboutTitleText = "Acerca de Sigilano v1.0";

// The 30 lines of the About text. Ten end in one space, and line 8 has two
// spaces after "cifrado": the text is shown exactly as it was written.
inline constexpr std::array<std::string_view, 30> kAboutLines = {
    "Programación y diseño:",
    "Ing. en Sistemas, equipo de desarrollo de Sigilano",
    "Desarrollo de software y seguridad de la información",
    "www.sigilano.example ",
    "",
    "Este programa utiliza el estándar de Advanced Encryption Standard (AES) encriptando la ",
    "información en bloques, esto también se conoce como encriptación simétrica, con una llave de ",
    "cifrado  de 256 bits (el mas alto), adoptado por el gobierno de los Estados Unidos de Norte ",
    "América como estándar de cifrado; utiliza una llave única para cifrar/descifrar cualquier "
    "mensaje.",
    "",
    "En estos días, es importante contar con un sistema de encriptación de información cuando ",
    "compartimos información, los servicios de transmisión de datos vía internet que utilizamos "
    "día ",
    "con día pueden ser leídos por terceros, generalmente no tiene mucha importancia si la ",
    "información es superficial o cotidiana, pero en el caso de información confidencial es ",
    "recomendable utilizar este tipo de software.",
    "",
    "Una ves que la informacion sea encriptada, no podra ser recuperada si no se conoce el ",
    "password, lo que hace de este sistema extremadamente fiable para trasmitir datos ",
    "confidenciales.",
    "",
    "Más información sobre el estándar AES",
    "https://www.sigilano.example/referencias/aes-fips-197",
    "",
    "Agradecimientos:",
    "",
    "Al autor de las bibliotecas de cifrado (gracias por sus bibliotecas tan bien explicadas)",
    "https://www.sigilano.example/agradecimientos",
    "",
    "Dedicatoria:",
    "A mi familia, por su paciencia de siempre.",
};

// A real message of 147 bytes as the program encrypts it (it is also a test
// vector); shown as an example and never decrypted there.
inline constexpr std::array<std::string_view, 4> kSampleLines = {
    "kwAAAB0GS2d6oyt9SYNQOkMG51lgRg8e1r+gfkHv5kQv/PiEtqH3N23poyNgXhD2",
    "wcwsDOo+xZF8REw+7fJfktB7qZ+cnKwE8d9GPliJbAKgMsE+6rvV5Dp7BfNf3f2G",
    "h24E6P5awzgdkJguq2kuoq2UnboqH2bkAwOxJ7CSDRTYR2e0hps9DRj6mAijl9bd",
    "NwIjVxiLMBZx2cICvfdewcRY7tE=",
};

// Lines joined into one text, each followed by `lineEnd`.
template <std::size_t N>
std::string JoinLines(const std::array<std::string_view, N>& lines, std::string_view lineEnd) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

// The lines as paragraphs for a narrow screen, which wraps them itself: a
// line that ends in a space runs on into the next one, unless that one is
// empty; every other line is followed by `lineEnd`.
template <std::size_t N>
std::string FlowingText(const std::array<std::string_view, N>& lines, std::string_view lineEnd) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        text += lines[i];
        const bool runsOn =
            !lines[i].empty() && lines[i].back() == ' ' && i + 1 < N && !lines[i + 1].empty();
        if (!runsOn) text += lineEnd;
    }
    return text;
}

// ---- The boxes -----------------------------------------------------------

// The web page's information box's one button.
inline constexpr std::string_view kOk = "OK";
// The one button of every box of both windows (the information box, the
// error box), and of the web page's error box.
inline constexpr std::string_view kBoxOk = "Aceptar";
// The title of every box of both windows: the program's name as the Windows
// boxes show it (the title of "Sigilano.exe"), on Linux too, whose program
// file's name is in small letters.
inline constexpr std::string_view kBoxTitle =
    kMainWindowTitle.substr(0, kMainWindowTitle.find(' '));

// The program's own messages, in the information box.
inline constexpr std::string_view kPasswordRequired = "Se requiere de un password para continuar";
inline constexpr std::string_view kLoadCancelled = "Error al cargar el archivo";
inline constexpr std::string_view kSaveCancelled = "Error al guardar el archivo";

// The error box's text: `message` with a period added unless it is empty or
// already ends in a character of code 0x2E or less.
std::string ErrorBoxText(std::string_view message);

// The program's title, which every box and the taskbar show: the program
// file's name up to its first ".", lower case after the first character;
// "/usr/bin/MyTool.EXE" gives "Mytool". Folders end at "/", and on Windows
// at "\" too.
std::string ApplicationTitle(std::string_view programPath);

// ---- Refusals ------------------------------------------------------------

// A character of a text that the 8-bit set lacks, or bytes that are not
// UTF-8 or UTF-16 (an odd number of bytes, half of a pair alone), named with
// its line and column:
//   El carácter «中» (U+4E2D) de la línea 2, columna 5 no existe en el juego
//   de caracteres de 8 bits (Windows-1252)
//   El texto no es UTF-8 válido (línea 1, columna 3)
//   El texto no es UTF-16 válido: tiene un número impar de bytes (línea 1,
//   columna 3)
//   El texto no es UTF-16 válido: U+D800 es media pareja sin la otra mitad
//   (línea 1, columna 2)
std::string RefusalText(const sigilano::EEncodingError& error);

// What follows the refusal in the box: for the memo's text, and for a file
// that was not loaded.
inline constexpr std::string_view kMemoRefusalAdvice =
    ".\n\nCambie o quite ese carácter y vuelva a intentarlo.";
inline constexpr std::string_view kFileRefusalAdvice = ".\n\nEl archivo no se ha cargado.";

// The refusal of a password: it names no character and no place, since a
// password is never shown. The window's, and the tool's, whose password may
// also be bytes that are not UTF-8.
inline constexpr std::string_view kPasswordRefusal =
    "El password tiene un carácter que no existe en el juego de caracteres de 8 bits "
    "(Windows-1252). Cámbielo para continuar.";
inline constexpr std::string_view kToolPasswordRefusal =
    "El password tiene un carácter que no existe en el juego de caracteres de 8 bits "
    "(Windows-1252) o no es UTF-8 válido";
// A password file is read as the window loads a file, 8-bit where it is
// not UTF-8: only a character outside the set is refused.
inline constexpr std::string_view kToolPasswordFileRefusal =
    "El password del archivo tiene un carácter que no existe en el juego de caracteres de 8 bits "
    "(Windows-1252)";

// A file a window will not load because it is not a regular file, in the
// words of the other open failures ("Cannot open file "<full path>".
// <reason>", the reason as the system gives its own):
//   Cannot open file "/tmp/tubo.txt". Is a named pipe (FIFO), not a regular file
std::string NotRegularFileText(const sigilano::ENotRegularFile& error);

// A decrypt refused because the message's fill did not decrypt to zeros
// (sigilano::Verdict::WrongFill): the windows' and the tool's words.
inline constexpr std::string_view kWrongFill =
    "El texto no se ha desencriptado: lo más probable es que el password no sea el correcto, o "
    "que la última línea del texto armado haya cambiado";

// Armour that ends before its length field says, given as far as it goes:
// how many of its `missing` base64 characters are not there, about how many
// lines of 64 that is, what it means and why it is most likely so:
//   Al texto armado le faltan 130 caracteres al final (unas 3 líneas de 64):
//   el final del mensaje no se puede leer. Suele pasar cuando un programa de
//   correo acorta un mensaje largo.
std::string CutArmourNotice(std::int64_t missing);

// A text the memo's control cannot take (EInvalidOperation).
inline constexpr std::string_view kMemoCapacity = "Text exceeds memo capacity";

// ---- Start-up ------------------------------------------------------------

// The last-resort box when a window cannot be built.
inline constexpr std::string_view kApplicationErrorCaption = "Application Error";
// What start-up was doing, named in that box.
inline constexpr std::string_view kStartingStep = "starting";
inline constexpr std::string_view kCreatingMainStep = "creating the main window Form1";
inline constexpr std::string_view kCreatingAboutStep = "creating the About window Form2";
inline constexpr std::string_view kRunningStep = "running";
// "Exception <kind> in module <module> while <step>.\n\n<error box text>"
std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::string_view step, std::string_view message);

// A window that cannot be built, in the box above.
inline constexpr std::string_view kMainPicturesMissing = "The main window's pictures are missing";
inline constexpr std::string_view kAboutPicturesMissing = "The About window's pictures are missing";
inline constexpr std::string_view kGlyphMissing = "A button's glyph is missing";
inline constexpr std::string_view kMainWindowNotCreated = "The main window cannot be created";
inline constexpr std::string_view kAboutWindowNotCreated = "The About window cannot be created";
// "Cannot load picture "<resource>""
std::string PictureNotLoaded(std::string_view resource);

// ---- The web page before its program runs ------------------------------

// Written into the page when it is built (web/PageWords.cpp), since they
// must show where the page's WebAssembly, which has every other word, never
// runs: with JavaScript off, or in a browser that will not compile it.
inline constexpr std::string_view kPageNoScript =
    "Sigilano necesita JavaScript: actívelo en este navegador para usar la página.";
inline constexpr std::string_view kPageCannotStart =
    "Sigilano no ha podido iniciarse: este navegador no le deja ejecutar su WebAssembly.";
// What both go on to say.
inline constexpr std::string_view kPageNeeds =
    "Se necesita un navegador de los últimos años: Chrome o Edge 97, Firefox 102, Safari 16 o "
    "posteriores.";
// The copy of the page for a web host, added to a phone's home screen: the
// name under its icon, and what it is, the main window title's two parts.
inline constexpr std::string_view kPageAppName =
    kMainWindowTitle.substr(0, kMainWindowTitle.find(' '));
inline constexpr std::string_view kPageDescription =
    kMainWindowTitle.substr(kMainWindowTitle.find_first_not_of(' ', kPageAppName.size()));

// ---- The window's command line -------------------------------------------

inline constexpr std::string_view kWindowProgramName = "sigilano";
// SIGILANO_VERSION is project(VERSION), given by words/CMakeLists.txt.
inline constexpr std::string_view kWindowVersion = "sigilano " SIGILANO_VERSION "\n";
inline constexpr std::string_view kWindowUsage = "Uso: sigilano [ARCHIVO]\n"
                                                 "     sigilano --help | --version\n";
inline constexpr std::string_view kWindowHelp =
    "Abre la ventana de Sigilano, que encripta un texto en texto armado (AES-256,\n"
    "líneas base64) y lo desencripta. Con ARCHIVO, la ventana se abre con él cargado,\n"
    "como lo cargaría el botón «Abrir Archivo Encriptado».\n"
    "\n"
    "  --help, -h   muestra esta ayuda\n"
    "  --version    muestra la versión\n"
    "  --           lo que sigue es el ARCHIVO, aunque empiece por «-»\n"
    "\n"
    "Acepta además las opciones de Qt (-platform, -display, ...).\n"
    "Estado de salida: 0 bien, 1 error al crear las ventanas, 2 uso incorrecto.\n";
// Usage errors, each on a line after "sigilano: " and before the usage;
// kUnknownOption and kTooManyArguments below are the tool's and the window's.
inline constexpr std::string_view kOneFileOnly = "la ventana abre un solo ARCHIVO; sobra: ";
inline constexpr std::string_view kOptionWithoutValue = "falta el valor de la opción ";
// The windows cannot be made for want of a display, on a line after
// "sigilano: " (status 1): the display the program was given (-display,
// DISPLAY or WAYLAND_DISPLAY), or none.
//   no se puede abrir la pantalla «:99»: las ventanas no se pueden crear
//   no hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY): las ventanas no se pueden crear
std::string NoDisplayText(std::string_view display);

// ---- The command-line tool -----------------------------------------------

inline constexpr std::string_view kToolName = "sigilano-cli";
inline constexpr std::string_view kToolVersion = "sigilano-cli " SIGILANO_VERSION "\n";
inline constexpr std::string_view kToolUsage =
    "Uso: sigilano-cli encrypt|decrypt [--raw] [--force] [--password-file ARCHIVO]\n"
    "                  [ENTRADA [SALIDA]]\n"
    "     sigilano-cli --help | --version\n";
inline constexpr std::string_view kToolHelp =
    "Encripta un texto en texto armado (AES-256, líneas base64) o lo desencripta,\n"
    "en el mismo formato que la ventana de Sigilano.\n"
    "\n"
    "  encrypt            encripta ENTRADA y escribe el texto armado en SALIDA\n"
    "  decrypt            desencripta el texto armado de ENTRADA y escribe el texto en SALIDA\n"
    "  --raw              bytes tal cual: ni conversión de caracteres ni de saltos de línea\n"
    "  --password-file F  el password es la primera línea de F; sin esta opción se pide\n"
    "                     en la terminal, sin eco (para encriptar, dos veces: si no son\n"
    "                     iguales no se encripta nada). Nunca se da como argumento.\n"
    "  --force            desencripta aunque el relleno del último bloque no dé ceros,\n"
    "                     señal de un password equivocado: sin esta opción se rechaza\n"
    "  --help, --version\n"
    "\n"
    "ENTRADA y SALIDA son por omisión la entrada y la salida estándar; \"-\" también las\n"
    "nombra. Sin --raw, el texto y el archivo de password se leen como la ventana carga\n"
    "un archivo (en UTF-8 si es UTF-8 válido con algún carácter de varios bytes o la\n"
    "marca BOM; en UTF-16 tras la marca FF FE, y el texto también tras FE FF; si no, en\n"
    "8 bits) y el password escrito en la terminal en UTF-8; se convierten a Windows-1252\n"
    "con saltos de línea CR LF, como en la ventana. El texto desencriptado se escribe en\n"
    "UTF-8 con saltos LF. Si la operación falla no se escribe nada.\n"
    "\n"
    "Un password equivocado se reconoce en 15 de cada 16 longitudes de mensaje; un mensaje\n"
    "cuya longitud en bytes es múltiplo de 16 no se puede comprobar.\n"
    "\n"
    "En Windows, los mensajes, el uso y el texto (sin --raw) van a una consola como\n"
    "caracteres, sea cual sea su página de códigos; a un archivo o una tubería, como\n"
    "bytes UTF-8.\n"
    "\n"
    "Estado de salida: 0 bien, 1 error, 2 uso incorrecto.\n";

// Usage errors, each on a line after "sigilano-cli: " and before the usage.
inline constexpr std::string_view kNoCommand = "falta la orden (encrypt o decrypt)";
inline constexpr std::string_view kUnknownCommand = "orden desconocida: ";
inline constexpr std::string_view kUnknownOption = "opción desconocida: ";
inline constexpr std::string_view kPasswordFileMissing = "--password-file necesita un archivo";
inline constexpr std::string_view kPasswordAsArgument =
    "el password no se acepta como argumento; use --password-file o escríbalo cuando se pida";
inline constexpr std::string_view kTooManyArguments = "sobran argumentos";
inline constexpr std::string_view kStandardInputTwice =
    "la entrada estándar no puede dar a la vez el password y la ENTRADA";

// The password prompt and what can go wrong with it. ("Password" is the
// word the windows use too.)
inline constexpr std::string_view kPasswordPrompt = "Escriba el password: ";
// To encrypt, the password is asked twice, so that a typo cannot seal a
// message nobody can read.
inline constexpr std::string_view kPasswordAgainPrompt = "Escríbalo otra vez: ";
inline constexpr std::string_view kPasswordsDiffer =
    "los dos passwords escritos no son iguales; no se ha encriptado nada";
// After kWrongFill, on a line of its own.
inline constexpr std::string_view kForceHint =
    "con --force se escribe de todos modos lo que da este password";
inline constexpr std::string_view kNoTerminal =
    "no hay terminal donde pedir el password; use --password-file ARCHIVO";
// "El password escrito pasa de <limit> bytes"
std::string TypedPasswordTooLong(std::size_t limit);
// "La primera línea del archivo de password pasa de <limit> bytes"
std::string PasswordLineTooLong(std::size_t limit);

// Said on standard error when the text is to come from a terminal, before
// the tool waits for it.
#ifdef _WIN32
inline constexpr std::string_view kReadingTerminal =
    "se lee el texto de la entrada estándar; termínelo con Ctrl+Z y Enter al principio de "
    "una línea";
#else
inline constexpr std::string_view kReadingTerminal =
    "se lee el texto de la entrada estándar; termínelo con Ctrl+D al principio de una línea";
#endif

// The tool's line for an error: "sigilano-cli: <what>: <message>", what
// went wrong in Spanish before the format's own message, which stays as
// every copy of the program words it:
//   sigilano-cli: error de lectura: Stream read error
//   sigilano-cli: no se puede abrir el archivo: Cannot open file "/x". No such file or directory
// A message the program words itself in Spanish (a refusal, a missing
// password) stands alone: "sigilano-cli: <message>". `kind` is the error's
// kind (EReadError, ...), which is never shown.
std::string ToolErrorLine(std::string_view kind, std::string_view message);

// What an armoured text that could not be decoded was found to hold,
// when that can be told, as a line of its own after the error line:
// mail quoting ("> " at the start of its lines), text before or after the
// armoured lines, or the first character that is no base64 digit.
// Empty when there is nothing more to say. `text` is 8-bit (Windows-1252),
// as the tool holds its input; what it quotes of it is shown in UTF-8.
std::string ArmourProblem(std::string_view text);

// Said in the same place when the text to decrypt holds no armoured text at
// all (only a mail's prose, with a character the 8-bit set lacks in it),
// rather than naming that character.
inline constexpr std::string_view kNoArmourFound =
    "no se encontró texto armado en la entrada: ninguna serie de líneas base64 forma un "
    "mensaje entero";

} // namespace words
