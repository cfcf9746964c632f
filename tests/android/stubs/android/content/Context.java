package android.content;

public abstract class Context {
    public abstract android.content.res.AssetManager getAssets();
    public abstract String getPackageName();
    public abstract android.content.res.Resources getResources();
    public abstract void startActivity(Intent intent);
}
