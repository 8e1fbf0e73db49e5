# The program's pictures and its icon, as both windows embed them: Qt's
# resources (ui/) and the Windows resource script (resources/windows/).
set(SIGILANO_PICTURES
    titulo.bmp minimizar.bmp cerrar.bmp emblema.jpg banner.jpg
    encriptar.bmp desencriptar.bmp abrir.bmp guardar.bmp informacion.bmp
    MAINICON.ico)
list(TRANSFORM SIGILANO_PICTURES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
