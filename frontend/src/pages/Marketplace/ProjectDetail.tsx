// One project's detail view: header card, Description and Gallery & Media tabs, Project Info and
// Get Content cards. Every address leaves through openExternal, and only web addresses do.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { buttonLinkOpens, descriptionLinkOpens, type MarketplaceProject, type Nature } from './model';
import { imageFailed, ProjectImage } from './ProjectImage';

interface ProjectDetailProps {
  project: MarketplaceProject;
  nature: Nature;
  // The full detail is still on its way (the view shows the card's data meanwhile).
  loading: boolean;
  onBack: () => void;
}

function openAddress(address: string | null | undefined) {
  if (!buttonLinkOpens(address)) return;
  window.api.openExternal(address).catch((error: unknown) => console.error('Failed to open link:', error));
}

// Clicks inside a description link never navigate the page; only http, https and mailto open.
function takeOverLink(event: MouseEvent<HTMLDivElement>) {
  if (event.button !== 0 && event.button !== 1) return;
  const anchor = event.target instanceof Element ? event.target.closest('a') : null;
  if (!anchor) return;
  event.preventDefault();
  const href = anchor.getAttribute('href') ?? '';
  if (!descriptionLinkOpens(href)) return;
  window.api.openExternal(href).catch((error: unknown) => console.error('Failed to open link:', error));
}

export function ProjectDetail({ project, nature, loading, onBack }: ProjectDetailProps) {
  const { t, i18n } = useTranslation();
  const [tab, setTab] = useState<'description' | 'gallery'>('description');
  // The project's name takes the focus when it opens: the card's button that had it is gone.
  const headingRef = useRef<HTMLHeadingElement>(null);
  const shownId = project.id;
  useEffect(() => {
    headingRef.current?.focus({ preventScroll: true });
  }, [shownId]);
  const [shot, setShot] = useState(0);
  const screenshots = project.screenshots ?? [];
  const backdrop = screenshots[0] ?? project.thumbnailUrl ?? project.iconUrl ?? null;
  const icon = project.iconUrl ?? project.thumbnailUrl ?? null;
  const curseforge = project.curseforgeUrl ?? '';
  const canGet = buttonLinkOpens(curseforge);
  const updated = project.latestDate ? new Date(project.latestDate) : null;
  const hasDate = updated !== null && !Number.isNaN(updated.getTime());
  const verified = project.verified === true;
  const current = screenshots.length ? screenshots[Math.min(shot, screenshots.length - 1)] : null;
  const step = (by: number) => setShot((index) => (index + by + screenshots.length) % screenshots.length);
  const why = canGet ? null : loading ? t('marketplace.loadingDetails') : t('marketplace.noDownloadLink');
  const number = new Intl.NumberFormat(i18n.language);

  return (
    <div className="project-details-page" data-project-id={project.id}>
      <button type="button" className="project-details-back-btn" onClick={onBack}>
        <Icon name="chevronLeft" size={14} />
        {t('marketplace.backToBrowse')}
      </button>

      <section className="project-header-card">
        {backdrop && !imageFailed(backdrop) ? <div className="project-header-card__backdrop" style={{ backgroundImage: `url("${backdrop}")` }} /> : null}
        <div className="project-header-card__content">
          <ProjectImage
            src={icon}
            className="project-header-icon"
            placeholderClassName="project-header-icon project-header-icon--placeholder"
            placeholder={<Icon name="box" size={32} />}
          />
          <div className="project-header-card__text">
            <h1 ref={headingRef} className="project-header-title" title={project.name} tabIndex={-1}>
              {project.name}
            </h1>
            <span className="project-header-card__creator">
              {t('marketplace.by')} {project.creatorName}
              {verified ? (
                <span className="project-header-card__verified" role="img" aria-label={t('marketplace.verified')} title={t('marketplace.verified')}>
                  <Icon name="check" size={12} />
                </span>
              ) : null}
            </span>
            <div className="project-header-card__badges">
              <span className={`project-header-badge project-header-badge--${nature}`}>{t(`marketplace.category.${nature}`)}</span>
              {(project.categories ?? []).slice(0, 3).map((category) => (
                <span key={category} className="project-header-badge">
                  {category}
                </span>
              ))}
            </div>
          </div>
          <div className="project-header-card__get">
            <button
              type="button"
              className="btn btn--primary"
              disabled={!canGet}
              title={why ?? undefined}
              aria-describedby={why ? 'project-get-reason' : undefined}
              onClick={() => openAddress(curseforge)}
            >
              <Icon name="download" size={14} />
              {t('marketplace.getPack')}
            </button>
            {why ? (
              <span className="project-header-card__reason" id="project-get-reason">
                {why}
              </span>
            ) : null}
          </div>
        </div>
      </section>

      <div className="project-details-layout">
        <div className="project-details-main">
          <div className="project-details-tabs" role="tablist">
            <button
              type="button"
              role="tab"
              aria-selected={tab === 'description'}
              className={tab === 'description' ? 'project-details-tab-btn project-details-tab-btn--active' : 'project-details-tab-btn'}
              onClick={() => setTab('description')}
            >
              {t('marketplace.tabs.description')}
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={tab === 'gallery'}
              className={tab === 'gallery' ? 'project-details-tab-btn project-details-tab-btn--active' : 'project-details-tab-btn'}
              onClick={() => setTab('gallery')}
            >
              {t('marketplace.tabs.gallery')}
            </button>
          </div>
          <div className="project-tab-panel" role="tabpanel" key={tab}>
            {tab === 'description' ? (
              <div className="about-card">
                {project.descriptionHtml ? (
                  <div
                    className="about-card-content"
                    onClick={takeOverLink}
                    onAuxClick={takeOverLink}
                    // Sanitised by the back end before it reaches the page.
                    dangerouslySetInnerHTML={{ __html: project.descriptionHtml }}
                  />
                ) : (
                  <div className="about-card-content about-card-content--plain">{project.description}</div>
                )}
              </div>
            ) : current ? (
              <div className="project-gallery">
                <div className="cinematic-carousel">
                  <ProjectImage
                    key={current}
                    src={current}
                    className="cinematic-carousel__image"
                    placeholderClassName="cinematic-carousel__placeholder"
                    placeholder={<Icon name="image" size={40} />}
                  />
                  {screenshots.length > 1 ? (
                    <>
                      <button type="button" className="cinematic-carousel-btn cinematic-carousel-btn--prev" aria-label={t('marketplace.previousScreenshot')} onClick={() => step(-1)}>
                        <Icon name="chevronLeft" size={18} />
                      </button>
                      <button type="button" className="cinematic-carousel-btn cinematic-carousel-btn--next" aria-label={t('marketplace.nextScreenshot')} onClick={() => step(1)}>
                        <Icon name="chevronRight" size={18} />
                      </button>
                    </>
                  ) : null}
                </div>
                <div className="project-gallery__strip">
                  {screenshots.map((address, index) => (
                    <button
                      key={`${index}-${address}`}
                      type="button"
                      className={index === shot ? 'thumbnail-item thumbnail-item--active' : 'thumbnail-item'}
                      onClick={() => setShot(index)}
                    >
                      <ProjectImage
                        src={address}
                        className="thumbnail-item__image"
                        placeholderClassName="thumbnail-item__placeholder"
                        placeholder={<Icon name="image" size={14} />}
                      />
                    </button>
                  ))}
                </div>
              </div>
            ) : (
              <p className="project-gallery__none">{t('marketplace.noScreenshots')}</p>
            )}
          </div>
        </div>

        <aside className="project-details-side">
          <section className="project-sidebar-card">
            <h2 className="project-sidebar-card__title">{t('marketplace.projectInfo')}</h2>
            <dl className="project-sidebar-card__rows">
              <div className="project-metadata-row">
                <dt>{t('marketplace.version')}</dt>
                <dd className="project-metadata-value">{project.latestVersion}</dd>
              </div>
              {hasDate ? (
                <div className="project-metadata-row">
                  <dt>{t('marketplace.updated')}</dt>
                  <dd className="project-metadata-value">{updated.toLocaleDateString(i18n.language)}</dd>
                </div>
              ) : null}
              <div className="project-metadata-row">
                <dt>{t('marketplace.installs')}</dt>
                <dd className="project-metadata-value">{number.format(project.downloadsCount ?? 0)}</dd>
              </div>
              {verified ? (
                <div className="project-metadata-row">
                  <dt>{t('marketplace.status')}</dt>
                  <dd className="project-metadata-value project-metadata-value--verified">{t('marketplace.verified')}</dd>
                </div>
              ) : null}
            </dl>
          </section>
          <section className="project-sidebar-card">
            <h2 className="project-sidebar-card__title">{t('marketplace.getContent')}</h2>
            <div className="project-sidebar-card__links">
              <button type="button" className="cta-btn cta-btn--curseforge" disabled={!canGet} title={why ?? undefined} onClick={() => openAddress(curseforge)}>
                <Icon name="download" size={14} />
                {t('marketplace.downloadCurseforge')}
              </button>
              {project.mcpedlUrl ? (
                <button type="button" className="cta-btn cta-btn--mcpedl" onClick={() => openAddress(project.mcpedlUrl)}>
                  <Icon name="externalLink" size={14} />
                  {t('marketplace.downloadMcpedl')}
                </button>
              ) : null}
              {project.wikiUrl ? (
                <button type="button" className="cta-btn cta-btn--secondary" onClick={() => openAddress(project.wikiUrl)}>
                  <Icon name="file" size={14} />
                  {t('marketplace.wiki')}
                </button>
              ) : null}
              {project.sourceUrl ? (
                <button type="button" className="cta-btn cta-btn--secondary" onClick={() => openAddress(project.sourceUrl)}>
                  <Icon name="code" size={14} />
                  {t('marketplace.sourceCode')}
                </button>
              ) : null}
            </div>
          </section>
        </aside>
      </div>
    </div>
  );
}
