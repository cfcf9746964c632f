package org.libsdl.app;

public class SDLSurface extends android.view.SurfaceView {
    public SDLSurface(android.content.Context context) { super(context); }
}
