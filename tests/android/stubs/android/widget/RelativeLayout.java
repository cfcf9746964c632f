package android.widget;

public class RelativeLayout extends android.view.ViewGroup {
    public static final int ABOVE = 2;
    public static final int ALIGN_PARENT_BOTTOM = 12;
    public RelativeLayout(android.content.Context context) { super(context); }

    public static class LayoutParams extends android.view.ViewGroup.MarginLayoutParams {
        public boolean alignWithParent;
        public LayoutParams(int w, int h) { super(w, h); }
        public void addRule(int verb) { throw new RuntimeException("Stub!"); }
        public void addRule(int verb, int subject) { throw new RuntimeException("Stub!"); }
    }
}
