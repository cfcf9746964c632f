package com.skyvoltgames.skyvolt;

import android.content.ContentProvider;
import android.content.ContentValues;
import android.content.res.AssetFileDescriptor;
import android.database.Cursor;
import android.database.MatrixCursor;
import android.net.Uri;
import android.provider.OpenableColumns;
import java.io.FileNotFoundException;
import java.io.IOException;

/**
 * Lends the share sheet a picture from the app's assets, read only, as content://PACKAGE.share/
 * followed by the asset's path. Only PNG pictures inside the assets are served.
 */
public final class AssetShareProvider extends ContentProvider {
    static final String AUTHORITY_SUFFIX = ".share";

    /** The content address of an asset picture, or null when the path is not one. */
    static Uri uriFor(String packageName, String asset) {
        if (!isShareable(asset)) return null;
        Uri.Builder b = new Uri.Builder().scheme("content").authority(packageName + AUTHORITY_SUFFIX);
        for (String part : asset.split("/")) b.appendPath(part);
        return b.build();
    }

    /** A relative path of plain names ending in ".png": no way out of the assets. */
    static boolean isShareable(String asset) {
        if (asset == null || !asset.endsWith(".png") || asset.indexOf('\\') >= 0) return false;
        for (String part : asset.split("/", -1)) {
            if (part.isEmpty() || part.equals(".") || part.equals("..")) return false;
        }
        return true;
    }

    private static String assetOf(Uri uri) {
        String path = uri.getPath();
        if (path == null || !path.startsWith("/")) return null;
        String asset = path.substring(1);
        return isShareable(asset) ? asset : null;
    }

    @Override
    public boolean onCreate() {
        return true;
    }

    @Override
    public AssetFileDescriptor openAssetFile(Uri uri, String mode) throws FileNotFoundException {
        String asset = assetOf(uri);
        if (asset == null || !"r".equals(mode)) throw new FileNotFoundException("not shared");
        try {
            return getContext().getAssets().openFd(asset);
        } catch (IOException e) {
            throw new FileNotFoundException("not shared");
        }
    }

    @Override
    public String getType(Uri uri) {
        return assetOf(uri) == null ? null : "image/png";
    }

    /** Share targets ask for the name and the size before they read. */
    @Override
    public Cursor query(Uri uri, String[] projection, String selection, String[] selectionArgs,
                        String sortOrder) {
        String asset = assetOf(uri);
        if (asset == null) return null;
        long size = -1;
        try (AssetFileDescriptor fd = getContext().getAssets().openFd(asset)) {
            size = fd.getLength();
        } catch (IOException e) {
            return null;
        }
        String[] columns = {OpenableColumns.DISPLAY_NAME, OpenableColumns.SIZE};
        MatrixCursor cursor = new MatrixCursor(columns, 1);
        cursor.addRow(new Object[] {uri.getLastPathSegment(), size});
        return cursor;
    }

    @Override
    public Uri insert(Uri uri, ContentValues values) {
        return null;
    }

    @Override
    public int delete(Uri uri, String selection, String[] selectionArgs) {
        return 0;
    }

    @Override
    public int update(Uri uri, ContentValues values, String selection, String[] selectionArgs) {
        return 0;
    }
}
