# The program's pictures and its icon, as both windows embed them: Qt's
# resources (ui/) and the Windows resource script (resources/windows/).
set(SIGILANO_PICTURES
    titulo.bmp minimizar.bmp cerrar.bmp emblema.jpg banner.jpg
    encriptar.bmp desencriptar.bmp abrir.bmp guardar.bmp informacion.bmp
    MAINICON.ico)
list(TRANSFORM SIGILANO_PICTURES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# Twice as large, for scaled screens: the Qt program takes them at a scale
# above 1 (ui/Controls.cpp, LoadPicture), the Windows windows past 1.5 (all
# but the emblem, which they draw scaled).
set(SIGILANO_PICTURES_2X
    minimizar@2x.bmp cerrar@2x.bmp emblema@2x.jpg
    encriptar@2x.bmp desencriptar@2x.bmp abrir@2x.bmp guardar@2x.bmp informacion@2x.bmp)
list(TRANSFORM SIGILANO_PICTURES_2X PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
