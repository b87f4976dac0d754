import { MAKER_PAGE, OTHER_PRODUCT_PAGE, PRODUCT_PAGE } from "./links";
import { openExternal } from "./openExternal";

function OutsideLink({ href, children }: { href: string; children: string }) {
  return (
    <a
      href={href}
      onClick={(event) => {
        event.preventDefault();
        openExternal(href);
      }}
    >
      {children}
    </a>
  );
}

export function Footer({ version }: { version: string | null }) {
  return (
    <footer className="shell-footer">
      <span>
        <OutsideLink href={PRODUCT_PAGE}>Quillmark</OutsideLink> is made by{" "}
        <OutsideLink href={MAKER_PAGE}>the Quillmark team</OutsideLink>. Working with archives? Try{" "}
        <OutsideLink href={OTHER_PRODUCT_PAGE}>our other tools for historians</OutsideLink>.
      </span>
      <span className="footer-version" data-testid="version">
        {version ? `Version ${version}` : ""}
      </span>
    </footer>
  );
}
