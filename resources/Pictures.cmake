# The program's pictures and its icon, as the windows embed them: Qt's
# resources (ui/), the Windows resource script (resources/windows/) and the
# web page (web/).
set(SIGILANO_PICTURES
    titulo.bmp minimizar.bmp cerrar.bmp emblema.jpg banner.jpg
    encriptar.bmp desencriptar.bmp abrir.bmp guardar.bmp informacion.bmp
    MAINICON.ico)
list(TRANSFORM SIGILANO_PICTURES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# Twice as large, for scaled screens: the Qt program takes them at a scale
# above 1 (ui/Controls.cpp, LoadPicture), the Windows windows past 1.5 (all
# but the emblem, which they draw scaled), the web page on a screen of two
# dots a pixel or more (all but the emblem, whose own picture is larger than
# it is shown).
set(SIGILANO_PICTURES_2X
    minimizar@2x.bmp cerrar@2x.bmp emblema@2x.jpg
    encriptar@2x.bmp desencriptar@2x.bmp abrir@2x.bmp guardar@2x.bmp informacion@2x.bmp)
list(TRANSFORM SIGILANO_PICTURES_2X PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
